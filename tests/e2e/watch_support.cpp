/*
 * Starts a watcher from its installed copy in a headless desktop and observes it from outside,
 * finding its savers in the process table and its readiness in its output.
 */
#include "e2e/watch_support.h"

#include "e2e/system_user.h"

namespace mavu::e2e {

std::string WatchStandInExe() { return MAVU_WATCH_STAND_IN_EXE; }

Watched::Watched(Desktop& desktop, const std::string& exe, int seconds,
                 const std::map<std::string, std::string>& env)
    : watcher_(desktop.Start({desktop.InstallForUser(exe), "--watch", std::to_string(seconds)}, env)) {}

std::vector<pid_t> Watched::Savers() {
  std::vector<pid_t> found;
  // The desktop's launcher execs the watcher in place: its pid is ours.
  for (pid_t pid : ProcessesOf(OwnerOf(watcher_->pid()))) {
    // An ended child can stay in the process table until its parent reaps it, so it must not count
    // as running.
    if (ParentOf(pid) != watcher_->pid() || ProcessEnded(pid)) continue;
    const auto args = ArgumentsOf(pid);
    if (args.size() == 2 && args[1] == "/s") found.push_back(pid);
  }
  return found;
}

bool Watched::WaitForSaver(bool running, std::chrono::milliseconds timeout) {
  // With `running` true this holds once the list has an entry, with false once it is empty.
  return WaitUntil([&] { return Savers().empty() != running; }, timeout);
}

bool Watched::WaitWatching(std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return watcher_->Output().find("watching for") != std::string::npos; }, timeout);
}

double SecondsSince(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace mavu::e2e
