// The real XScreenSaver daemon on a private X server, run as a throwaway
// user (it runs display modes only for an ordinary user), for the tests that
// hand it our saver.
#pragma once

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "e2e/harness.h"
#include "e2e/system_user.h"

namespace mavu::e2e {

// The daemon's helper that runs display modes leaves without waiting for
// them, so a display mode ends as an orphan. Marking the test as a subreaper
// brings such orphans back to it, which lets it read their exit status.
class ChildSubreaper {
 public:
  ChildSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~ChildSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The exit code of `pid` once it has been handed to us, or nullopt.
inline std::optional<int> ReapOrphan(pid_t pid, std::chrono::milliseconds timeout) {
  std::optional<int> code;
  WaitUntil([&] {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }, timeout);
  return code;
}

using Clock = std::chrono::steady_clock;

inline std::chrono::milliseconds Since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t);
}

inline std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// The real daemon on a private X server, run as a throwaway user.
class DaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to create a throwaway user for the daemon";
    if (!InPath("xscreensaver") || !InPath("xscreensaver-command"))
      GTEST_SKIP() << "XScreenSaver is not installed (apt-get install xscreensaver)";
    x = std::make_unique<Xvfb>("640x480x24", std::vector<std::string>{"-ac"});
    user = std::make_unique<ThrowawayUser>("mavu-xss-" + std::to_string(getpid()));
  }

  // Sanitizer settings reach the saver through the daemon's environment.
  std::map<std::string, std::string> DaemonEnv() const {
    std::map<std::string, std::string> env{{"DISPLAY", x->name()}};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* v = std::getenv(name)) env[name] = v;
    return env;
  }

  std::optional<int> Command(const std::string& what) {
    return RunCommand({"xscreensaver-command", "-display", x->name(), what});
  }

  // Started as the user, ready once it answers a query.
  void StartDaemon() {
    daemon = std::make_unique<Process>(
        user->As({"xscreensaver", "-no-splash", "-verbose"}, DaemonEnv()));
    ASSERT_TRUE(WaitUntil([&] { return Command("-time") == 0; }, 5s)) << daemon->Output();
  }

  // Our executable, once its arguments are in place (/proc shows the new
  // executable a moment before the exec has set them up).
  pid_t WaitForSaver(std::chrono::milliseconds timeout = 5s) {
    pid_t pid = 0;
    WaitUntil([&] {
      const auto found = ProcessesRunning(exe);
      if (!found.empty() && !ArgumentsOf(found.front()).empty()) pid = found.front();
      return pid != 0;
    }, timeout);
    return pid;
  }

  bool IsAncestor(pid_t ancestor, pid_t pid) {
    for (int depth = 0; depth < 4 && pid > 1; ++depth)
      if ((pid = ParentOf(pid)) == ancestor) return true;
    return false;
  }

  std::unique_ptr<Xvfb> x;
  ChildSubreaper reaper;
  std::unique_ptr<ThrowawayUser> user;
  std::string exe;
  std::unique_ptr<Process> daemon;
};

}  // namespace mavu::e2e
