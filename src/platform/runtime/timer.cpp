#include "platform/runtime/timer.h"

#include <FL/Fl.H>

#include <algorithm>

#include "platform/runtime/app_errors.h"

namespace mavu {

Timer::~Timer() { Fl::remove_timeout(&Timer::Tick, this); }

void Timer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Rearm();
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Rearm();
}

void Timer::StartAfter(int milliseconds) {
  enabled_ = true;
  Fl::remove_timeout(&Timer::Tick, this);
  armed_ = interval_ > 0;
  if (armed_) Fl::add_timeout(std::max(milliseconds, 1) / 1000.0, &Timer::Tick, this);
}

void Timer::Rearm() {
  Fl::remove_timeout(&Timer::Tick, this);
  armed_ = enabled_ && interval_ > 0;
  if (armed_) Fl::add_timeout(interval_ / 1000.0, &Timer::Tick, this);
}

void Timer::Tick(void* p) {
  auto* self = static_cast<Timer*>(p);
  // Re-arm first, from the moment this tick was due, so a slow handler does
  // not make the timer drift.
  Fl::repeat_timeout(self->interval_ / 1000.0, &Timer::Tick, self);
  if (self->OnTimer) RunHandler(self->name_, self->OnTimer);
}

}  // namespace mavu
