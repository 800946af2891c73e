/*
 * Starts and reaps one child process, and turns the process's signals into something a poll loop
 * can read. WatchedSignals is the one list behind both halves: SignalInbox blocks those signals,
 * and RunChild unblocks them again, since a blocked mask survives fork and exec.
 */
#include "platform/idle/saver_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mavu::idle {

namespace {

sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&set, sig);
  return set;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(pid_t parent, const char* path, char* const* argv) {
  const sigset_t watched = WatchedSignals();
  sigprocmask(SIG_UNBLOCK, &watched, nullptr);
  // An ignored signal stays ignored across exec, so the SIG_IGN set by SignalInbox is undone here.
  signal(SIGPIPE, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have died before the line above.
  if (getppid() != parent) _exit(0);
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd >= 0) dup2(null_fd, 0);
  execv(path, argv);
  _exit(127);
}

}  // namespace

bool SaverChild::Start(const std::string& path, const std::vector<std::string>& argv) {
  if (pid_ > 0 || argv.empty()) return false;
  // Built before the fork, because allocating memory in the child is not async-signal-safe.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) RunChild(parent, path.c_str(), args.data());
  pid_ = pid;
  return true;
}

void SaverChild::Signal(int sig) const {
  // The guard matters: kill(-1, sig) would signal every process we may signal.
  if (pid_ > 0) kill(pid_, sig);
}

bool SaverChild::Reap() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG gives 0 while the child still runs, so this returns at once and pid_ is kept.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

SignalInbox::SignalInbox() {
  const sigset_t watched = WatchedSignals();
  // Blocked first, since a signal that is not blocked would take its usual action instead of
  // waiting for the descriptor.
  sigprocmask(SIG_BLOCK, &watched, nullptr);
  signal(SIGPIPE, SIG_IGN);
  fd_ = signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalInbox::~SignalInbox() {
  if (fd_ >= 0) close(fd_);
  const sigset_t watched = WatchedSignals();
  sigprocmask(SIG_UNBLOCK, &watched, nullptr);
}

bool SignalInbox::ReadEnding() {
  bool ending = false;
  signalfd_siginfo info{};
  // Drains the queue; the non-blocking read fails once it is empty.
  while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
    if (info.ssi_signo != SIGCHLD) ending = true;
  return ending;
}

}  // namespace mavu::idle
