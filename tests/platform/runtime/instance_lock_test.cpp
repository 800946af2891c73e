// The single-instance lock in the user's runtime folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/runtime/instance_lock.h"
#include "support/test_support.h"

namespace mavu {
namespace {

class RuntimeFolder {
 public:
  explicit RuntimeFolder(const char* value) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old, had_ = true;
    if (value)
      setenv("XDG_RUNTIME_DIR", value, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  ~RuntimeFolder() {
    if (had_)
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::string old_;
  bool had_ = false;
};

// What a child process gets when it tries for the lock (it ends at once,
// letting go of it).
LockResult InChild(const std::string& name) {
  const pid_t pid = fork();
  if (pid == 0) _exit(static_cast<int>(TakeInstanceLock(name)));
  int status = 0;
  waitpid(pid, &status, 0);
  return static_cast<LockResult>(WEXITSTATUS(status));
}

TEST(InstanceLock, OneHolderAtATimeUntilItEnds) {
  test::TempDir folder;
  RuntimeFolder env(folder.path().c_str());
  // A holder that ended leaves it free.
  EXPECT_EQ(InChild("mavu32-wayland-1"), LockResult::kTaken);
  EXPECT_EQ(TakeInstanceLock("mavu32-wayland-1"), LockResult::kTaken);
  EXPECT_EQ(InChild("mavu32-wayland-1"), LockResult::kHeld);
  EXPECT_EQ(TakeInstanceLock("mavu32-wayland-1"), LockResult::kHeld);
  // Another name is another lock.
  EXPECT_EQ(InChild("mavu32-wayland-2"), LockResult::kTaken);
}

TEST(InstanceLock, TheNameCannotLeaveTheFolder) {
  test::TempDir folder;
  RuntimeFolder env((folder.path() + "run").c_str());
  ASSERT_EQ(mkdir((folder.path() + "run").c_str(), 0700), 0);
  EXPECT_EQ(InChild("../outside"), LockResult::kTaken);
  EXPECT_EQ(test::FolderListing(folder.path()), std::vector<std::string>{"run"});
  EXPECT_EQ(test::FolderListing(folder.path() + "run"), std::vector<std::string>{"_.._outside"});
}

TEST(InstanceLock, WithoutARuntimeFolderThereIsNoLock) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/run", "/nonexistent/run"}) {
    RuntimeFolder env(value);
    EXPECT_EQ(TakeInstanceLock("mavu32"), LockResult::kNoFolder) << (value ? value : "(unset)");
  }
}

}  // namespace
}  // namespace mavu
