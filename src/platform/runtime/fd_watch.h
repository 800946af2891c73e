// A file descriptor watched from the event loop, beside the timers: a
// connection of our own (a display server's socket) is read when it has
// something, and is given a turn before the loop waits, to send what it
// holds. Both run inside the application-wide error handler (app_errors.h).
#pragma once

#include <functional>

namespace mavu {

class FdWatch {
 public:
  // `readable` runs when `fd` can be read; `before_wait` each time before
  // the event loop waits for events (either may be empty).
  FdWatch(int fd, std::function<void()> readable, std::function<void()> before_wait);
  ~FdWatch();
  FdWatch(const FdWatch&) = delete;
  FdWatch& operator=(const FdWatch&) = delete;

 private:
  static void OnReadable(int fd, void* self);
  static void BeforeWait(void* self);

  int fd_;
  std::function<void()> readable_;
  std::function<void()> before_wait_;
};

}  // namespace mavu
