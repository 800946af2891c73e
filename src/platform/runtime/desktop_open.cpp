/*
 * Spawns xdg-open and polls for its end from a repeating FLTK timeout. A heap-allocated Watch
 * carries the pid and the callback from tick to tick, until the tick that no longer finds the
 * child running frees it.
 */
#include "platform/runtime/desktop_open.h"

#include <FL/Fl.H>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>

extern char** environ;

namespace mavu {
namespace {

constexpr double kPollSeconds = 0.2;

struct Watch {
  pid_t pid;
  std::function<void(const DesktopOpenResult&)> done;
};

// Polls for the end of the child without blocking the event loop.
void WatchChild(void* data) {
  auto* watch = static_cast<Watch*>(data);
  int status = 0;
  const pid_t ended = waitpid(watch->pid, &status, WNOHANG);
  if (ended == 0) {
    Fl::repeat_timeout(kPollSeconds, WatchChild, data);
    return;
  }
  // Ownership is taken only now that no further timeout holds the pointer; the watch is freed even
  // if the callback throws.
  const std::unique_ptr<Watch> owned(watch);
  DesktopOpenResult result{true, 0, 0};
  if (ended == watch->pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (ended == watch->pid && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  owned->done(result);
}

}  // namespace

void OpenWithXdg(const std::string& path, std::function<void(const DesktopOpenResult&)> done) {
  // argv needs writable char pointers, hence the local copies.
  std::string program = "xdg-open", argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    done(DesktopOpenResult{});
    return;
  }
  Fl::add_timeout(kPollSeconds, WatchChild, new Watch{pid, std::move(done)});
}

}  // namespace mavu
