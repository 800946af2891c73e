// The saver as the watcher's child process. The child ends with its parent
// (PR_SET_PDEATHSIG), so a watcher killed with -9 leaves no saver behind;
// it is signalled only until it has been reaped, so a signal can never
// reach another process that got its number.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace mavu::idle {

class SaverChild {
 public:
  // Runs the program at `path` with `argv` as the child; false when it
  // could not.
  bool Start(const std::string& path, const std::vector<std::string>& argv);
  bool Running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Signals the child if one runs.
  void Signal(int sig) const;
  // Reaps the child once it has ended; true when it had.
  bool Reap();

 private:
  pid_t pid_ = -1;
};

// Signals that end the watcher, and the end of its child, as a descriptor
// for poll(): SIGTERM, SIGINT, SIGHUP and SIGCHLD are blocked and arrive
// there instead.
class SignalInbox {
 public:
  SignalInbox();
  ~SignalInbox();
  SignalInbox(const SignalInbox&) = delete;
  SignalInbox& operator=(const SignalInbox&) = delete;
  int Fd() const { return fd_; }
  // Reads what arrived: true when an ending signal came (SIGCHLD alone only
  // wakes the loop).
  bool ReadEnding();

 private:
  int fd_ = -1;
};

}  // namespace mavu::idle
