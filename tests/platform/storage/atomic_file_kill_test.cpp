// A save killed at any instant leaves the old file or the new one, whoever
// owns it. The test program stands in for the C library's file calls a save
// makes (write, ftruncate, fchown, fchmod, fsync, linkat, rename): while a
// test arms them, each call is one step, and at the chosen step the process
// kills itself with SIGKILL, as kill -9 at that instant would; a write at
// that step first writes half of its bytes. A child saves with the kill
// armed at step 1, 2, 3, ... until a save runs to its end.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/storage/atomic_file.h"
#include "platform/storage/sibling_temp.h"
#include "support/restricted_child.h"
#include "support/test_support.h"

namespace {

int g_kill_at = 0;  // the step to die at; 0: the calls only pass through
int g_steps = 0;

bool DieHere() { return g_kill_at > 0 && ++g_steps == g_kill_at; }
void Die() { kill(getpid(), SIGKILL); }

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (DieHere()) {
    [[maybe_unused]] const ssize_t half = real(fd, data, size / 2);
    Die();
  }
  return real(fd, data, size);
}

#define MAVU_STEP(ret, name, params, args)                          \
  ret name params {                                                 \
    static const auto real = Real<ret(*) params>(#name);            \
    if (DieHere()) Die();                                           \
    return real args;                                               \
  }
MAVU_STEP(int, ftruncate, (int fd, off_t size), (fd, size))
MAVU_STEP(int, fchown, (int fd, uid_t uid, gid_t gid), (fd, uid, gid))
MAVU_STEP(int, fchmod, (int fd, mode_t mode), (fd, mode))
MAVU_STEP(int, fsync, (int fd), (fd))
MAVU_STEP(int, linkat, (int from_dir, const char* from, int to_dir, const char* to, int flags),
          (from_dir, from, to_dir, to, flags))
MAVU_STEP(int, rename, (const char* from, const char* to), (from, to))
#undef MAVU_STEP

}  // extern "C"

namespace mavu {
namespace {

using test::kOrdinaryGid;
using test::kOrdinaryUid;

// The old file much longer than the new, so that new bytes over old ones
// would show.
const std::string kOld = "[WAV]\nKan=1\n" + std::string(200 * 1024, ';') + "\n";
const std::string kNew = "[WAV]\nPath=/snd\nKan=2\nAriNasi=1\n" + std::string(400, '#') + "\n";

struct Owner {
  uid_t uid;
  gid_t gid;
  bool operator==(const Owner&) const = default;
};

Owner OwnerOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {0, 0};
  return {st.st_uid, st.st_gid};
}

// Saves in a child with the kill armed at `step`, as the ordinary user or as
// the test's own. Whether the child died at that step.
bool SaveKilledAt(const std::string& path, int step, bool as_ordinary_user) {
  const auto save = [&] {
    g_steps = 0;
    g_kill_at = step;
    ReplaceFileAtomically(path, kNew);
    g_kill_at = 0;
    return 0;
  };
  const pid_t pid = fork();
  if (pid == 0) {
    const bool ready = !as_ordinary_user ||
        (setgroups(0, nullptr) == 0 && setresgid(kOrdinaryGid, kOrdinaryGid, kOrdinaryGid) == 0 &&
         setresuid(kOrdinaryUid, kOrdinaryUid, kOrdinaryUid) == 0);
    if (!ready) _exit(test::kCannotRestrict);
    try {
      _exit(save());
    } catch (...) {
      _exit(1);
    }
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << step << ": status " << status;
  return false;
}

TEST(AtomicReplaceKilled, EveryStepLeavesTheOldFileOrTheNewWhoeverOwnsIt) {
  const struct {
    const char* name;
    bool others_file;  // the superuser's file, writable for all, saved by an ordinary user
  } cases[] = {{"the saver's own file", false}, {"someone else's file", true}};
  for (const auto& c : cases) {
    if (c.others_file && geteuid() != 0) continue;
    test::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.File("p.ini");
    const Owner own{geteuid(), getegid()};
    const Owner first = c.others_file ? Owner{0, 0} : own;
    const Owner saver = c.others_file ? Owner{kOrdinaryUid, kOrdinaryGid} : own;
    int killed = 0;
    for (int step = 1; step < 100; ++step) {
      SCOPED_TRACE(std::string(c.name) + ", killed at step " + std::to_string(step));
      test::WriteFile(path, kOld);
      ASSERT_EQ(chown(path.c_str(), first.uid, first.gid), 0);
      ASSERT_EQ(chmod(path.c_str(), 0666), 0);
      const bool died = SaveKilledAt(path, step, c.others_file);
      const std::string now = test::ReadFile(path);
      ASSERT_TRUE(now == kOld || now == kNew) << now.size() << " bytes, neither old nor new";
      EXPECT_EQ(OwnerOf(path), now == kOld ? first : saver);
      for (const std::string& name : test::FolderListing(dir.path()))
        EXPECT_TRUE(name == "p.ini" || IsSiblingTempName(name, "p.ini")) << name;
      if (!died) {
        EXPECT_EQ(now, kNew);
        break;
      }
      ++killed;
    }
    // A save makes at least a write, a mode change, a flush and a rename.
    EXPECT_GE(killed, 4) << c.name;
  }
}

}  // namespace
}  // namespace mavu
