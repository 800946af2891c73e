// A repeating timer on the GUI thread, like a form's timer component: it
// fires OnTimer every Interval milliseconds while enabled. An interval of 0
// or less never fires. Setting the interval or enabling restarts the count.
// OnTimer runs inside the application-wide error handler (app_errors.h).
#pragma once

#include <functional>

namespace mavu {

class Timer {
 public:
  // `name` names the timer to the error handler's test probe ("Timer1").
  explicit Timer(const char* name) : name_(name) {}
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void SetInterval(int milliseconds);
  int Interval() const { return interval_; }
  void SetEnabled(bool enabled);
  // Enables the timer with its first tick `milliseconds` from now (at least
  // 1: the toolkit's loop does not wake for a timeout of 0) rather than a
  // whole interval; the ticks after it keep the interval.
  void StartAfter(int milliseconds);
  // Whether the timer will fire: enabled with a positive interval.
  bool Armed() const { return armed_; }

  std::function<void()> OnTimer;

 private:
  static void Tick(void* self);
  void Rearm();
  const char* name_;
  int interval_ = 1000;
  bool enabled_ = false;
  bool armed_ = false;
};

}  // namespace mavu
