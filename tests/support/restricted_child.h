// Runs a check in a child process that obeys file permission bits even when
// the tests run as root: the child drops the capabilities that let root read
// and enter any folder. The check's return value becomes the child's exit
// code; kCannotRestrict means the capabilities could not be dropped.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mavu::test {

inline constexpr int kCannotRestrict = 77;

inline bool DropFileAccessOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  return syscall(SYS_capset, &header, data) == 0;
}

// Returns the child's exit code, or -1 when it did not exit normally.
template <typename Check>
int RunRestricted(Check check) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && !DropFileAccessOverride()) _exit(kCannotRestrict);
    _exit(check());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace mavu::test
