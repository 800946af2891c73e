// Runs a check in a child process that obeys file permission bits even when
// the tests run as root: the child drops the capabilities that let root read
// and enter any folder, or becomes an ordinary user altogether. The check's
// return value becomes the child's exit code; kCannotRestrict means the
// child could not give up its rights.
#pragma once

#include <grp.h>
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

// Runs `check` in a child once `give_up` has taken its rights. Returns the child's
// exit code, or -1 when it did not exit normally.
template <typename GiveUp, typename Check>
int RunInChild(GiveUp give_up, Check check) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!give_up()) _exit(kCannotRestrict);
    _exit(check());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

template <typename Check>
int RunRestricted(Check check) {
  return RunInChild([] { return geteuid() != 0 || DropFileAccessOverride(); }, check);
}

// An ordinary user with no name: only the superuser can become it.
inline constexpr uid_t kOrdinaryUid = 54321;
inline constexpr gid_t kOrdinaryGid = 54321;

// Runs `check` as kOrdinaryUid (real, effective and saved ids), in group
// kOrdinaryGid only.
template <typename Check>
int RunAsOrdinaryUser(Check check) {
  return RunInChild(
      [] {
        return setgroups(0, nullptr) == 0 && setresgid(kOrdinaryGid, kOrdinaryGid, kOrdinaryGid) == 0 &&
               setresuid(kOrdinaryUid, kOrdinaryUid, kOrdinaryUid) == 0;
      },
      check);
}

}  // namespace mavu::test
