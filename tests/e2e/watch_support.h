// The idle watcher running inside a headless desktop, for end-to-end tests:
// which savers it has started, and when.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/desktops.h"

namespace mavu::e2e {

using Clock = std::chrono::steady_clock;

// Path of the watcher whose saver is a stand-in that waits for SIGTERM.
std::string WatchStandInExe();

class Watched {
 public:
  // Starts `exe --watch SECONDS` inside `desktop` (as the desktop's user).
  Watched(Desktop& desktop, const std::string& exe, int seconds, const std::map<std::string, std::string>& env = {});
  Process& watcher() { return *watcher_; }
  // The savers the watcher runs now.
  std::vector<pid_t> Savers();
  // Waits until a saver runs (or none does) and gives when it was seen.
  bool WaitForSaver(bool running, std::chrono::milliseconds timeout);
  // The watcher has said which idle source it uses.
  bool WaitWatching(std::chrono::milliseconds timeout = 10s);

 private:
  std::unique_ptr<Process> watcher_;
};

// The seconds from `since` to now.
double SecondsSince(Clock::time_point since);

}  // namespace mavu::e2e
