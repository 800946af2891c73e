/*
 * Checks how ini text is parsed, edited in memory and saved through ProfileFile. WriteString
 * changes the text at once, so ReadString and Text show the new value before anything reaches the
 * disk; Commit then replaces the file. Errors surface at two points: an entry that cannot be
 * represented is refused by WriteString with std::invalid_argument, a failed save by Commit with
 * ProfileWriteError. Reads report no error but fall back to the caller's default.
 */
#include "platform/storage/profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace mavu {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The default 15 marks refused texts; no accepted text here converts to it. Hexadecimal may fill
// all 32 bits and is then taken as signed, so $FFFFFFFF is -1, while decimal 2147483648 is already
// out of range. Leading spaces are allowed before $ but not before 0x.
TEST(ProfileInteger, ConvertsByTheIntegerRule) {
  struct Case {
    const char* text;
    std::int32_t want;
  };
  // clang-format off
  const Case cases[] = {
      // hexadecimal: "0x" only in a text longer than two characters
      {"0x1E", 30}, {"0X1e", 30}, {"$1e", 30}, {"$1E", 30}, {"0x", 15}, {"0X", 15}, {"$", 15},
      {"$FFFFFFFF", -1}, {"0xffffffff", -1}, {"$80000000", INT_MIN}, {"$7FFFFFFF", INT_MAX},
      {"$100000000", 15}, {"$000000001", 1}, {"$1g", 15}, {" 0x1E", 15}, {"0x-5", 15},
      // decimal, signs and range
      {"42", 42}, {"-5", -5}, {"+7", 7}, {"007", 7}, {"-0", 0}, {"2147483647", INT_MAX},
      {"2147483648", 15}, {"-2147483648", INT_MIN}, {"-2147483649", 15},
      {"99999999999999999999", 15},
      // blanks: leading spaces are skipped, nothing else is
      {"  42", 42}, {"  $1e", 30}, {"30 ", 15}, {"0x1E ", 15}, {"3 0", 15}, {"\t42", 15},
      {"   ", 15},
      // no number
      {"", 15}, {"20s", 15}, {"-", 15}, {"+", 15}, {"--5", 15}, {"-$5", 15}, {"+$5", 15},
      {"$-5", 15}, {"1.5", 15}, {"０", 15},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(ParseProfileInteger(c.text, 15), c.want) << '"' << c.text << '"';
}

// Each case is a file's text and the value one key reads as (default "?").
TEST(ProfileRead, FindsValuesByTheFileSyntax) {
  struct Case {
    // A string_view, because a plain char pointer would end the a\0b case at its zero byte.
    std::string_view text;
    const char* section;
    const char* key;
    std::string_view want;
  };
  // The first match wins for sections as well as keys, so a Path in a second [WAV] is not found.
  // One matching pair of quotes comes off: four double quotes read as two, while a lone quote or a
  // mismatched pair stays. A header needs no closing bracket, and text after the bracket is
  // ignored.
  const Case cases[] = {
      {"[WAV]\nKan=30\n", "WAV", "Kan", "30"},
      {"[wav]\nKAN=30\n", "WAV", "Kan", "30"},
      {"  [ WAV ]  \n  Kan  =  30  \n", "WAV", "Kan", "30"},
      {"[WAV]\nPath=\t/a b/ \n", "WAV", "Path", "/a b/"},
      {"[WAV]\nPath=\"  q  \"\n", "WAV", "Path", "  q  "},
      {"[WAV]\nPath='x'\n", "WAV", "Path", "x"},
      {"[WAV]\nPath='x\"\n", "WAV", "Path", "'x\""},
      {"[WAV]\nPath=\"\"\"\"\n", "WAV", "Path", "\"\""},
      {"[WAV]\nPath=\"\n", "WAV", "Path", "\""},
      {"[WAV]\nPath=a=b\n", "WAV", "Path", "a=b"},
      {"[WAV]\nPath=\n", "WAV", "Path", ""},
      {"[WAV]\nKan=1\nKan=2\n", "WAV", "Kan", "1"},
      {"[WAV]\nKan=1\n[WAV]\nKan=2\nPath=p\n", "WAV", "Path", "?"},
      {"[WAV]\r\nKan=30\r\n", "WAV", "Kan", "30"},
      {"\xEF\xBB\xBF[WAV]\nKan=30\n", "WAV", "Kan", "30"},
      {"[WAV]\nKan=30", "WAV", "Kan", "30"},
      {"[WAV]\nKan=30\r", "WAV", "Kan", "30"},
      {"Kan=1\n[WAV]\n", "WAV", "Kan", "?"},
      {"[WAV]\n;Kan=1\n#Kan=2\nKan\n=3\n", "WAV", "Kan", "?"},
      {"[WAV]\nKan=1\n[BMP1]\n", "BMP1", "Kan", "?"},
      {"[WAV\nKan=5\n", "WAV", "Kan", "5"},
      {"[BMP1] trailing\nFname=a\n", "BMP1", "Fname", "a"},
      {"[WAV]\nPath=日本語.wav\n", "WAV", "Path", "日本語.wav"},
      {"[WAV]\nPath=a\0b\n"sv, "WAV", "Path", "a\0b"sv},
      {"", "WAV", "Kan", "?"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir.File("p.ini"), std::string(c.text));
    const ProfileFile ini(dir.File("p.ini"));
    // The default "?" tells a missing key from one that is present but empty, as in Path= with
    // nothing after it.
    EXPECT_EQ(ini.ReadString(c.section, c.key, "?"), c.want) << c.text;
  }
}

TEST(ProfileRead, CutsLongValuesTo1023Bytes) {
  TempDir dir;
  const std::string value(5000, 'v');
  WriteFile(dir.File("p.ini"), "[S]\nk=" + value + "\n");
  const ProfileFile ini(dir.File("p.ini"));
  EXPECT_EQ(ini.ReadString("S", "k", ""), value.substr(0, 1023));
}

// None of these exists as a readable regular file: every read gives its
// default and nothing is created.
TEST(ProfileRead, WithoutAFileGivesDefaultsAndCreatesNothing) {
  TempDir dir;
  WriteFile(dir.File("plain"), "[S]\nk=1\n");
  fs::create_directory(dir.File("folder.ini"));
  // The second path fails because plain is a file, not a folder; the third names a directory,
  // which exists but has no content to read as a file.
  for (const std::string name : {"absent.ini", "plain/below.ini", "folder.ini"}) {
    const ProfileFile ini(dir.File(name));
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d") << name;
    EXPECT_EQ(ini.ReadInteger("S", "k", 9), 9) << name;
  }
  EXPECT_FALSE(fs::exists(dir.File("absent.ini")));
}

TEST(ProfileRead, LooksOnlyAtTheFirstMebibyteAndNeverRewritesALargerFile) {
  TempDir dir;
  std::string text = "[S]\nk=1\n";
  // Pads with one long comment line up to exactly the limit, so the [T] section added next lies
  // wholly beyond it.
  text.resize(kMaxProfileBytes, ';');
  text += "\n[T]\nk=2\n";
  WriteFile(dir.File("big.ini"), text);
  ProfileFile ini(dir.File("big.ini"));
  EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
  EXPECT_EQ(ini.ReadString("T", "k", "none"), "none");
  // The edit is accepted in memory and only Commit refuses, since writing back just the part that
  // was read would lose [T].
  ini.WriteString("S", "k", "3");
  EXPECT_THROW(ini.Commit(), ProfileWriteError);
  EXPECT_EQ(ReadFile(dir.File("big.ini")), text);
}

// Each case is a file's text, the writes made to it, and the exact text after.
TEST(ProfileWrite, ChangesOnlyWhatItMust) {
  struct Write {
    const char* section;
    const char* key;
    const char* value;
  };
  struct Case {
    const char* before;
    std::vector<Write> writes;
    const char* after;
  };
  // An edit keeps the key's spelling and the blanks around the value: kan = "30" becomes kan = 45.
  // A new key goes after the section's last entry, ahead of blank lines, or right below the header
  // if there is none. Added lines follow the file's CRLF or LF endings. Values that reading would
  // strip, such as " pad " or 'x', are wrapped in double quotes; a lone quote needs none.
  const Case cases[] = {
      {"", {{"WAV", "Kan", "15"}, {"WAV", "Path", ""}}, "[WAV]\nKan=15\nPath=\n"},
      {"; top\n[wav]\n  kan = \"30\" \nX=1\n\n[B]\nq=1\n",
       {{"WAV", "Kan", "45"}, {"WAV", "Path", "p"}},
       "; top\n[wav]\n  kan = 45 \nX=1\nPath=p\n\n[B]\nq=1\n"},
      {"[WAV]\nKan=  \n", {{"WAV", "Kan", "7"}}, "[WAV]\nKan=7\n"},
      {"[WAV]\nKan=1\nKan=2\n", {{"WAV", "Kan", "3"}}, "[WAV]\nKan=3\nKan=2\n"},
      {"[WAV]\n; note\n[B]\n", {{"WAV", "Kan", "1"}}, "[WAV]\nKan=1\n; note\n[B]\n"},
      {"[WAV]\nKan=1", {{"WAV", "Path", "p"}}, "[WAV]\nKan=1\nPath=p\n"},
      {"[WAV]\nKan=1\r", {{"WAV", "Path", "p"}}, "[WAV]\nKan=1\r\nPath=p\n"},
      {"[A]\nx=1", {{"B", "y", "2"}}, "[A]\nx=1\n[B]\ny=2\n"},
      {"\xEF\xBB\xBF[A]\r\nx=1\r\n",
       {{"A", "y", "2"}, {"C", "z", "3"}},
       "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\n[C]\r\nz=3\r\n"},
      {"\xEF\xBB\xBF", {{"A", "x", "1"}}, "\xEF\xBB\xBF[A]\nx=1\n"},
      {"[A]\nk=1\n",
       {{"A", "k", " pad "}, {"A", "q", "'x'"}, {"A", "r", "\""}},
       "[A]\nk=\" pad \"\nq=\"'x'\"\nr=\"\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir.File("p.ini"), c.before);
    ProfileFile ini(dir.File("p.ini"));
    for (const auto& w : c.writes) {
      ini.WriteString(w.section, w.key, w.value);
      // Reading back before Commit shows that any quotes added by the write come off again.
      EXPECT_EQ(ini.ReadString(w.section, w.key, "?"), w.value) << c.before;
    }
    EXPECT_EQ(ini.Text(), c.after) << c.before;
    ini.Commit();
    EXPECT_EQ(ReadFile(dir.File("p.ini")), c.after);
  }
}

// Each refused entry would read back as something else: a line break splits it in two, ] ends the
// header early, = ends the key early, and a leading ; makes a comment. The empty Text at the end
// shows that a refusal changes nothing.
TEST(ProfileWrite, RefusesEntriesThatWouldBreakTheFile) {
  TempDir dir;
  ProfileFile ini(dir.File("p.ini"));
  EXPECT_THROW(ini.WriteString("S", "k", "a\nb"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("S", "k", "a\rb"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("S]", "k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("S", "k=", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("S", ";k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("", "k", "v"), std::invalid_argument);
  EXPECT_EQ(ini.Text(), "");
}

TEST(ProfileCommit, KeepsPermissionsAndLinksAndLeavesNoTemporaryFile) {
  TempDir dir;
  WriteFile(dir.File("real.ini"), "[A]\nx=1\n");
  // This is 0640, unlike the 0644 a new file gets under the usual umask, so a mode that was not
  // carried over would show.
  fs::permissions(dir.File("real.ini"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.ini", dir.File("link.ini"));
  // Opened through the link: a rename onto the link's own path would turn it into a regular file
  // and leave real.ini old.
  ProfileFile ini(dir.File("link.ini"));
  ini.WriteString("A", "x", "2");
  ini.Commit();
  EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(ReadFile(dir.File("real.ini")), "[A]\nx=2\n");
  struct stat st {};
  ASSERT_EQ(stat(dir.File("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test::FolderListing(dir.path()), (std::vector<std::string>{"link.ini", "real.ini"}));
}

// Only the superuser can save a file on another user's behalf; the file
// must then stay that user's.
TEST(ProfileCommit, SuperuserSaveKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser";
  TempDir dir;
  WriteFile(dir.File("p.ini"), "[A]\nx=1\n");
  // Two different ids, neither of them 0, so swapped or dropped ownership would show.
  ASSERT_EQ(chown(dir.File("p.ini").c_str(), 12345, 23456), 0);
  ProfileFile ini(dir.File("p.ini"));
  ini.WriteString("A", "x", "2");
  ini.Commit();
  struct stat st {};
  ASSERT_EQ(stat(dir.File("p.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
}

TEST(ProfileCommit, NewFileGetsTheUsualPermissions) {
  TempDir dir;
  // Fixes the mask so that the result does not depend on the caller's: 0666 without 022 is 0644.
  // It is restored before the assertions, which may return early.
  const mode_t mask = umask(022);
  ProfileFile ini(dir.File("new.ini"));
  ini.WriteString("A", "x", "1");
  ini.Commit();
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(dir.File("new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A file size limit makes the write of the new content fail for every user,
// the superuser included.
TEST(ProfileCommit, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  const std::string old = "[A]\nx=1\n";
  WriteFile(dir.File("p.ini"), old);
  ProfileFile ini(dir.File("p.ini"));
  ini.WriteString("A", "long", std::string(4096, 'z'));

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit drops; an ordinary user could not raise a lowered hard limit again.
  small.rlim_cur = 100;
  // By default SIGXFSZ would kill the test program; ignored, it lets the oversized write fail with
  // EFBIG, which Commit must report.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(ini.Commit(), ProfileWriteError);
  // Lifted before the checks below, as the limit covers every file the process writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(ReadFile(dir.File("p.ini")), old);
  EXPECT_EQ(test::FolderListing(dir.path()), std::vector<std::string>{"p.ini"});
}

}  // namespace
}  // namespace mavu
