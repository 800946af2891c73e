// Replacing a file in one step: whose right decides, whose the file stays,
// and that no temporary file outlives a save, not even a killed one.
#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/storage/sibling_temp.h"
#include "support/restricted_child.h"
#include "support/test_support.h"

namespace mavu {
namespace {

namespace fs = std::filesystem;
using test::kOrdinaryGid;
using test::kOrdinaryUid;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

void SetAge(const std::string& path, std::time_t seconds) {
  const timespec when{std::time(nullptr) - seconds, 0};
  const timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Whether the file's own permission bits let the save through, and whose the
// file is afterwards. The folder is writable for everyone throughout, so a
// rename alone would always succeed.
TEST(AtomicReplace, TheFilesOwnRightDecidesAndTheFileKeepsItsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to set owners and switch users";
  const struct {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool as_ordinary_user;
    bool written;
  } cases[] = {
      {"user's own read-only file", kOrdinaryUid, 0444, true, false},
      {"superuser's 0644 file in the user's folder", 0, 0644, true, false},
      {"user's own writable file", kOrdinaryUid, 0640, true, true},
      {"superuser's file writable for all", 0, 0666, true, true},
      {"read-only file saved by the superuser", kOrdinaryUid, 0444, false, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.File("p.ini");
    WriteFile(path, "old\n");
    const gid_t group = c.owner == 0 ? 0 : kOrdinaryGid;
    ASSERT_EQ(chown(path.c_str(), c.owner, group), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const auto save = [&] {
      try {
        ReplaceFileAtomically(path, "new\n");
        return 0;
      } catch (const std::exception&) {
        return 1;
      }
    };
    const int code = c.as_ordinary_user ? test::RunAsOrdinaryUser(save) : save();
    ASSERT_NE(code, test::kCannotRestrict) << c.name;
    EXPECT_EQ(code, c.written ? 0 : 1) << c.name;
    EXPECT_EQ(ReadFile(path), c.written ? "new\n" : "old\n") << c.name;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner) << c.name;
    EXPECT_EQ(st.st_gid, group) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(test::FolderListing(dir.path()), std::vector<std::string>{"p.ini"}) << c.name;
  }
}

// A child stopped by a signal in the middle of writing the new content, as a
// kill during a save would stop the program.
TEST(AtomicReplace, SaveKilledWhileWritingLeavesTheOldFileAndNothingElse) {
  TempDir dir;
  const std::string path = dir.File("p.ini");
  WriteFile(path, "old\n");
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core{0, 0}, small{4096, 4096};
    setrlimit(RLIMIT_CORE, &no_core);
    std::signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &small);
    ReplaceFileAtomically(path, std::string(1 << 20, 'z'));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(ReadFile(path), "old\n");

  const int probe = open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe >= 0) {
    close(probe);
    EXPECT_EQ(test::FolderListing(dir.path()), std::vector<std::string>{"p.ini"}) << "an unnamed file vanishes";
  }
  // Where the file system needs named temporary files, the next save removes
  // the one left behind once it is stale.
  for (const auto& name : test::FolderListing(dir.path()))
    if (name != "p.ini") SetAge(dir.File(name), kStaleTempSeconds + 60);
  ReplaceFileAtomically(path, "new\n");
  EXPECT_EQ(test::FolderListing(dir.path()), std::vector<std::string>{"p.ini"});
  EXPECT_EQ(ReadFile(path), "new\n");
}

// Only stale temporary files of this very file, owned by the user who saves,
// are litter; everything else beside it stays.
TEST(AtomicReplace, SaveSweepsOnlyItsOwnStaleTemporaryFiles) {
  const std::time_t stale = kStaleTempSeconds + 60, fresh = 60;
  const struct {
    const char* name;
    std::time_t age;
    bool other_owner;
    bool removed;
  } cases[] = {
      {".p.ini.Ab12Cd", stale, false, true},  {".p.ini.Zz9900", fresh, false, false},
      {".p.ini.Ab12C", stale, false, false},  {".p.ini.Ab-2Cd", stale, false, false},
      {".p.ini.swp", stale, false, false},    {".q.ini.Ab12Cd", stale, false, false},
      {"p.ini.Ab12Cde", stale, false, false}, {".p.ini.Xy34Zw", stale, true, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    if (c.other_owner && geteuid() != 0) continue;
    WriteFile(dir.File(c.name), "x");
    if (c.other_owner) {
      ASSERT_EQ(chown(dir.File(c.name).c_str(), kOrdinaryUid, kOrdinaryGid), 0);
    }
    SetAge(dir.File(c.name), c.age);
  }
  ReplaceFileAtomically(dir.File("p.ini"), "new\n");
  for (const auto& c : cases) {
    if (c.other_owner && geteuid() != 0) continue;
    EXPECT_EQ(fs::exists(dir.File(c.name)), !c.removed) << c.name;
  }
}

}  // namespace
}  // namespace mavu
