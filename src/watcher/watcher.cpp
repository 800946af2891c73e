#include "watcher/watcher.h"

#include <algorithm>

namespace mavu::watch {

void Watcher::OnIdle(Millis now) {
  idle_ = true;
  Consider(now);
}

void Watcher::OnActive(Millis now) {
  idle_ = false;
  spent_ = false;
  start_at_.reset();
  if (saver_state_ == SaverState::kRunning) StopSaver(now);
}

void Watcher::OnSimulatedActivity(Millis now) {
  released_at_ = now;
  start_at_.reset();
  spent_ = false;
  if (saver_state_ == SaverState::kRunning) StopSaver(now);
  Consider(now);
}

void Watcher::OnInhibitor(Inhibitor which, bool held, Millis now) {
  const unsigned before = inhibitors_;
  if (held)
    inhibitors_ |= static_cast<unsigned>(which);
  else
    inhibitors_ &= ~static_cast<unsigned>(which);
  if (before != 0 && inhibitors_ == 0) released_at_ = now;
  if (inhibitors_ != 0) start_at_.reset();
  Consider(now);
}

void Watcher::OnSaverEnded(Millis now) {
  const bool asked = saver_state_ == SaverState::kStopping;
  saver_state_ = SaverState::kNone;
  kill_at_.reset();
  // A saver that ended by itself while the user is still idle (its own key
  // rule before the idle source tells, or a failure) is not started again
  // in the same idle spell. One that was asked to end may be followed by a
  // new idle spell that began meanwhile.
  if (idle_ && !asked) spent_ = true;
  Consider(now);
}

void Watcher::OnTimer(Millis now) {
  if (kill_at_ && now >= *kill_at_) {
    kill_at_.reset();
    if (saver_state_ == SaverState::kStopping) saver_.Kill();
  }
  Consider(now);
}

std::optional<Millis> Watcher::NextDeadline() const {
  if (start_at_ && kill_at_) return std::min(*start_at_, *kill_at_);
  return start_at_ ? start_at_ : kill_at_;
}

bool Watcher::Shutdown(Millis now) {
  shutting_down_ = true;
  start_at_.reset();
  if (saver_state_ == SaverState::kRunning) StopSaver(now);
  return SaverRunning();
}

void Watcher::StopSaver(Millis now) {
  saver_state_ = SaverState::kStopping;
  kill_at_ = now + kKillAfter;
  saver_.Stop();
}

// Starts the saver when everything agrees: the user is idle, nothing holds
// the saver back, no saver runs, and a whole threshold has passed since the
// last inhibitor was let go.
void Watcher::Consider(Millis now) {
  if (!idle_ || spent_ || shutting_down_ || inhibitors_ != 0 || saver_state_ != SaverState::kNone) {
    start_at_.reset();
    return;
  }
  const Millis due = released_at_ ? *released_at_ + threshold_ : now;
  if (now < due) {
    start_at_ = due;
    return;
  }
  start_at_.reset();
  if (saver_.Start())
    saver_state_ = SaverState::kRunning;
  else
    spent_ = true;  // tried once this idle spell; the next activity re-arms
}

}  // namespace mavu::watch
