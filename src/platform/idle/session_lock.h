// One watcher per session where there is no session bus to hold a name on:
// a lock on a file in the session's runtime folder, named after its display.
// The lock goes with the process, however it ends.
#pragma once

#include <memory>

namespace mavu::idle {

class SessionLock {
 public:
  // Null when another process holds the lock. Without XDG_RUNTIME_DIR there
  // is no private folder to lock in, and every caller gets a lock.
  static std::unique_ptr<SessionLock> Take();
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  explicit SessionLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace mavu::idle
