/*
 * Pins down which entries of a folder a FileList keeps for its mask, in what order, and what a
 * failed listing leaves behind. SetDirectory both fills the list and makes the folder the working
 * directory, which the whole process shares. The fixture therefore notes the starting folder and
 * returns to it, and the failure tests compare against that same start_.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/storage/file_list.h"
#include "support/restricted_child.h"
#include "support/test_support.h"

namespace mavu {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Item(i));
  return names;
}

// TearDown runs before the members are destroyed, so the process has left dir_ by the time its
// destructor runs.
class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override { start_ = fs::current_path(); }
  void TearDown() override { fs::current_path(start_); }
  fs::path start_;
  TempDir dir_;
};

// Case is ignored, the mask must cover the whole name, and ? takes one character rather than one
// byte: \xC3\xA9 is a single é in UTF-8. In ab.xb.wav the second * takes .xb.
TEST(FileListMask, MatchesLikeTheFileSearch) {
  struct Case { const char* name; const char* mask; bool match; };
  const Case cases[] = {
      {"a.wav", "*.wav", true},      {"A.WAV", "*.wav", true},     {"b.Wav", "*.WAV", true},
      {"a.b.wav", "*.wav", true},    {".wav", "*.wav", true},      {"a.wave", "*.wav", false},
      {"awav", "*.wav", false},      {"a.wav.mp3", "*.wav", false}, {"x.mp3", "*.wav", false},
      {"ab.wav", "?.wav", false},    {"a.wav", "?.wav", true},     {"\xC3\xA9.wav", "?.wav", true},
      {"", "*", true},               {"anything", "*", true},      {"a.wav", "a*b*.wav", false},
      {"ab.xb.wav", "a*b*.wav", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST_F(FileListTest, ListsMatchingRegularFilesSortedAndEntersTheFolder) {
  for (const char* name : {"b.wav", "B.wav", "A.WAV", "a.wav", "z.wav", "\xC3\xA9.wav", "c.Wav", "d.mp3",
                           ".x.wav", "e.wav.txt", "wav"})
    WriteFile(dir_.File(name), "RIFF");
  fs::create_directory(dir_.File("f.wav"));
  fs::create_symlink(dir_.File("a.wav"), dir_.File("link.wav"));       // listed: a regular file
  fs::create_symlink(dir_.File("f.wav"), dir_.File("dirlink.wav"));    // a folder: not listed
  fs::create_symlink(dir_.File("missing"), dir_.File("dead.wav"));     // dangling: not listed
  ASSERT_EQ(mkfifo(dir_.File("pipe.wav").c_str(), 0600), 0);

  FileList list("*.wav");
  list.SetDirectory(dir_.path());
  // Letter case only breaks ties: A.WAV precedes a.wav, yet a.wav precedes B.wav, which plain byte
  // order would reverse. .x.wav is absent although *.wav matches a name with a leading dot, so the
  // listing itself leaves it out.
  const std::vector<std::string> expected = {"A.WAV", "a.wav", "B.wav", "b.wav", "c.Wav",
                                             "link.wav", "z.wav", "\xC3\xA9.wav"};
  EXPECT_EQ(Names(list), expected);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir_.path()));
}

TEST_F(FileListTest, EmptyFolderGivesEmptyList) {
  FileList list("*.wav");
  list.SetDirectory(dir_.path());
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(FileListTest, FolderThatCannotBeOpenedThrowsEmptiesAndStaysPut) {
  WriteFile(dir_.File("a.wav"), "RIFF");
  WriteFile(dir_.File("plain"), "not a folder");
  for (const std::string& bad : {dir_.File("missing"), dir_.File("plain"), std::string()}) {
    FileList list("*.wav");
    list.SetDirectory(dir_.path());
    ASSERT_EQ(list.Count(), 1);
    // The successful call above moved into dir_; going back first lets the check below show that
    // the failing call did not move.
    fs::current_path(start_);
    EXPECT_THROW(list.SetDirectory(bad), std::runtime_error) << bad;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(fs::current_path(), start_);
  }
}

// Permission bits that forbid reading (0300) or entering (0600) the folder,
// checked in a child that cannot override them, root or not.
TEST_F(FileListTest, FolderWithoutPermissionThrows) {
  const std::string locked = dir_.File("locked/");
  fs::create_directory(locked);
  WriteFile(locked + "a.wav", "RIFF");
  for (mode_t mode : {0000, 0300, 0600}) {
    ASSERT_EQ(chmod(locked.c_str(), mode), 0);
    // Code 0 means it threw with an empty list and the folder unchanged, 2 that it threw but left
    // one of these wrong, 1 that it did not throw.
    const int code = test::RunRestricted([&] {
      FileList list("*.wav");
      try {
        list.SetDirectory(locked);
      } catch (const std::runtime_error&) {
        return list.Count() == 0 && fs::current_path() == start_ ? 0 : 2;
      }
      return 1;
    });
    if (code == test::kCannotRestrict) GTEST_SKIP() << "cannot drop the file access capabilities";
    EXPECT_EQ(code, 0) << std::oct << mode;
  }
  // Mode 0600 came last and denies the search right needed to delete a.wav.
  chmod(locked.c_str(), 0700);
}

}  // namespace
}  // namespace mavu
