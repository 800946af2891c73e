#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/storage/profile.h"
#include "support/clean_state.h"
#include "support/restricted_child.h"
#include "support/test_support.h"

namespace mavu {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class SettingsFile : public test::CleanState {
 protected:
  std::string Ini() const { return dir_.File("mavu32.Ini"); }
  Settings Load(const std::string& text) {
    WriteFile(Ini(), text);
    return LoadSettings(Ini());
  }
  // The listed rows get a picture.
  static Settings WithPictures(std::initializer_list<std::size_t> rows) {
    Settings s;
    for (std::size_t i : rows) {
      s.SpriteTable[i].Fname = "/pics/" + std::to_string(i) + ".bmp";
      s.SpriteTable[i].Sp = static_cast<std::uint8_t>(i % 2);
      s.SpriteTable[i].MvType = static_cast<std::uint8_t>(i);
      s.SpriteTable[i].Kasa = static_cast<std::uint8_t>(i < 3);
    }
    return s;
  }

  test::TempDir dir_;
};

TEST_F(SettingsFile, WithoutAFileEverythingHasItsDefault) {
  const Settings s = LoadSettings(Ini());
  EXPECT_EQ(s.SaveDat.SoundFolder, "");
  EXPECT_EQ(s.SaveDat.SoundInterval, 15);
  EXPECT_EQ(s.SaveDat.SoundOn, 1);
  for (const PictureRow& row : s.SpriteTable) EXPECT_EQ(row, (PictureRow{"", 0, 0, 1}));
  EXPECT_EQ(s.SpriteCount(), 0);
  EXPECT_EQ(s, Settings{});
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(SettingsFile, ReadsValuesAndKeepsTheLowEightBitsOfPictureNumbers) {
  const Settings s = Load(
      "[WAV]\nPath=/snd/日本\nKan=0x1E\nAriNasi=0\n"
      "[BMP1]\nFname=a.bmp\nSp=1\nMvType=265\nKasa=256\n"
      "[BMP2]\nFname=b.jpg\nSp=$101\nMvType=-1\nKasa=20s\n");
  EXPECT_EQ(s.SaveDat, (SSAVEDAT{0, 30, "/snd/日本"}));
  EXPECT_EQ(s.SpriteTable[0], (PictureRow{"a.bmp", 1, 9, 0}));
  EXPECT_EQ(s.SpriteTable[1], (PictureRow{"b.jpg", 1, 255, 1}));
  EXPECT_EQ(s.SpriteCount(), 2);
}

TEST_F(SettingsFile, CountStopsAtTheFirstRowWithoutAPicture) {
  const Settings s = Load("[BMP1]\nFname=a.bmp\n[BMP3]\nFname=c.bmp\nSp=1\nMvType=4\nKasa=0\n");
  EXPECT_EQ(s.SpriteCount(), 1);
  EXPECT_EQ(s.SpriteTable[2], (PictureRow{"c.bmp", 1, 4, 0}));
}

TEST_F(SettingsFile, AllTenPicturesAreAllCounted) {
  std::string text;
  for (int n = 1; n <= 10; ++n) text += "[BMP" + std::to_string(n) + "]\nFname=p.bmp\n";
  EXPECT_EQ(Load(text).SpriteCount(), 10);
}

TEST_F(SettingsFile, NewFileHoldsExactlyTheWrittenSectionsInOrder) {
  Settings s = WithPictures({1});
  s.SpriteTable[1] = {"/pics/1.bmp", 1, 9, 0};
  s.SaveDat = {2, -5, "/snd"};
  SaveSettings(s, Ini());
  EXPECT_EQ(ReadFile(Ini()),
            "[WAV]\nPath=/snd\nKan=-5\nAriNasi=2\n"
            "[BMP1]\nFname=/pics/1.bmp\nSp=1\nMvType=9\nKasa=0\n");
}

// Pictures in rows 0, 2 and 5 become BMP1 to BMP3. Later picture sections
// lose their Fname and nothing else; comments, unknown keys and other
// sections stay byte for byte.
TEST_F(SettingsFile, SaveRenumbersPicturesAndEmptiesTheOnesBehind) {
  WriteFile(Ini(),
            "; my settings\n[WAV]\nPath = /old\nKan=15\nExtra=keep\n\n"
            "[BMP1]\nFname=x\nSp=0\nMvType=0\nKasa=1\n"
            "[Other]\nFname=stays\n"
            "[BMP4]\nFname=\"four.bmp\"\nSp=1\nMvType=7\n"
            "[BMP5]\nSp=1\n"
            "[BMP6]\nFname=\n");
  Settings s = WithPictures({0, 2, 5});
  s.SaveDat = {1, 20, "/new"};
  SaveSettings(s, Ini());
  EXPECT_EQ(ReadFile(Ini()),
            "; my settings\n[WAV]\nPath = /new\nKan=20\nExtra=keep\nAriNasi=1\n\n"
            "[BMP1]\nFname=/pics/0.bmp\nSp=0\nMvType=0\nKasa=1\n"
            "[Other]\nFname=stays\n"
            "[BMP4]\nFname=\nSp=1\nMvType=7\n"
            "[BMP5]\nSp=1\n"
            "[BMP6]\nFname=\n"
            "[BMP2]\nFname=/pics/2.bmp\nSp=0\nMvType=2\nKasa=1\n"
            "[BMP3]\nFname=/pics/5.bmp\nSp=1\nMvType=5\nKasa=0\n");
  const Settings back = LoadSettings(Ini());
  EXPECT_EQ(back.SpriteCount(), 3);
  EXPECT_EQ(back.SpriteTable[3].Fname, "");
}

TEST_F(SettingsFile, SaveWithoutPicturesWritesTheSoundSectionOnly) {
  SaveSettings(Settings{}, Ini());
  EXPECT_EQ(ReadFile(Ini()), "[WAV]\nPath=\nKan=15\nAriNasi=1\n");

  WriteFile(Ini(), "[BMP1]\nFname=a.bmp\nSp=1\n");
  SaveSettings(Settings{}, Ini());
  EXPECT_EQ(ReadFile(Ini()), "[BMP1]\nFname=\nSp=1\n[WAV]\nPath=\nKan=15\nAriNasi=1\n");
}

TEST_F(SettingsFile, SaveKeepsLineEndsByteOrderMarkAndPermissions) {
  WriteFile(Ini(), "\xEF\xBB\xBF[wav]\r\nkan=1\r\n");
  fs::permissions(Ini(), fs::perms::owner_read | fs::perms::owner_write);
  SaveSettings(WithPictures({0}), Ini());
  EXPECT_EQ(ReadFile(Ini()),
            "\xEF\xBB\xBF[wav]\r\nkan=15\r\nPath=\r\nAriNasi=1\r\n"
            "[BMP1]\r\nFname=/pics/0.bmp\r\nSp=0\r\nMvType=0\r\nKasa=1\r\n");
  struct stat st {};
  ASSERT_EQ(stat(Ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Values that reading would alter are stored so that they come back as they
// were: a file name of blanks only still counts as a picture.
TEST_F(SettingsFile, SavedValuesLoadBackUnchanged) {
  Settings s = WithPictures({0, 1});
  s.SpriteTable[0].Fname = "   ";
  s.SpriteTable[1].Fname = "'quoted name.bmp'";
  s.SpriteTable[1].Kasa = 200;
  s.SaveDat = {0, 300, " /music with blank "};
  SaveSettings(s, Ini());
  EXPECT_EQ(LoadSettings(Ini()), s);
}

// A lone CR from a hand-edited file (or a line break taken from the dialog)
// would make a line of its own: the value is written without it, and every
// other key is written as usual.
TEST_F(SettingsFile, LineBreaksInAValueAreDroppedAndBlockNothing) {
  Settings s = Load("[WAV]\nPath=a\rb\nKan=3\n[BMP1]\nFname=c\r\rd.bmp\n");
  ASSERT_EQ(s.SaveDat.SoundFolder, "a\rb");
  s.SpriteTable[1].Fname = "e\nf\r\n.bmp";
  s.SaveDat.SoundInterval = 4;
  SaveSettings(s, Ini());
  EXPECT_EQ(ReadFile(Ini()),
            "[WAV]\nPath=ab\nKan=4\nAriNasi=1\n"
            "[BMP1]\nFname=cd.bmp\nSp=0\nMvType=0\nKasa=1\n"
            "[BMP2]\nFname=ef.bmp\nSp=0\nMvType=0\nKasa=1\n");
}

// The user's own settings file goes into folders that may not be there yet;
// the ones made are the user's alone.
TEST_F(SettingsFile, SaveMakesTheMissingFoldersOfItsFileForTheUserAlone) {
  const std::string path = dir_.File("config/mavu32/mavu32.Ini");
  SaveSettings(WithPictures({0}), path);
  EXPECT_EQ(LoadSettings(path), WithPictures({0}));
  for (const char* folder : {"config", "config/mavu32"}) {
    struct stat st {};
    ASSERT_EQ(stat(dir_.File(folder).c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
}

// A file that is there but cannot be read whole says so in one line on
// standard error; what could be read counts, and a missing file is no news.
TEST_F(SettingsFile, AFileThatCannotBeReadIsToldInOneLine) {
  const std::string big = "[WAV]\nKan=7\n; " + std::string(kMaxProfileBytes, 'x') + "\n";
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* reason;  // empty: nothing is told
    int interval;
  } cases[] = {
      {"missing", [] {}, "", 15},
      {"a folder", [&] { fs::create_directory(Ini()); }, "Is a directory", 15},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(Ini().c_str(), 0600), 0); }, "not a regular file", 15},
      {"too large", [&] { WriteFile(Ini(), big); }, "longer than 1048576 bytes; only those were read", 7},
      {"no right to read",
       [&] {
         WriteFile(Ini(), "[WAV]\nKan=9\n");
         ASSERT_EQ(chmod(Ini().c_str(), 0200), 0);
       },
       "Permission denied", 15},
  };
  for (const auto& c : cases) {
    fs::remove_all(Ini());
    c.prepare();
    const int code = test::RunRestricted([&] {
      testing::internal::CaptureStderr();
      const Settings s = LoadSettings(Ini());
      const std::string told = testing::internal::GetCapturedStderr();
      const std::string expected =
          *c.reason ? "Mavu32: cannot read the settings file " + Ini() + ": " + c.reason + "\n" : "";
      return told == expected && s.SaveDat.SoundInterval == c.interval ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << c.name;
  }
}

// The folder lets anyone replace the file, but the file itself is not the
// user's to write: the save fails with the path and why, and the file stays
// as it was, also its owner.
TEST_F(SettingsFile, FileTheUserMayNotWriteIsKeptAndTheSaveSaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to switch users";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  const std::string old = "[WAV]\nKan=1\n";
  for (const mode_t mode : {0444, 0644}) {
    WriteFile(Ini(), old);
    ASSERT_EQ(chmod(Ini().c_str(), mode), 0);
    const uid_t owner = mode == 0444 ? test::kOrdinaryUid : 0;
    ASSERT_EQ(chown(Ini().c_str(), owner, owner), 0);
    const int code = test::RunAsOrdinaryUser([&] {
      try {
        SaveSettings(WithPictures({0}), Ini());
        return 1;
      } catch (const SettingsWriteError& e) {
        return std::string(e.what()) == Ini() + " に書き込めません\n書き込む権限がありません" ? 0 : 2;
      }
    });
    EXPECT_EQ(code, 0) << std::oct << mode;
    EXPECT_EQ(ReadFile(Ini()), old);
    struct stat st {};
    ASSERT_EQ(stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(test::FolderListing(dir_.path()), std::vector<std::string>{"mavu32.Ini"});
  }
}

// Every setup makes the save fail for any user, the superuser included. The
// message's first line names the full path, its second why; the file and
// the folder are as they were before.
TEST_F(SettingsFile, WriteFailureReportsThePathAndWhyAndChangesNothing) {
  const std::string old = "[WAV]\nKan=1\n";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string path;
    std::string reason;
    std::function<void()> undo;
  };
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const Case cases[] = {
      {"file size limit",
       [&] {
         WriteFile(Ini(), old);
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = saved;
         small.rlim_cur = 8;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       Ini(), "ファイルが大きすぎます",
       [&] {
         setrlimit(RLIMIT_FSIZE, &saved);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
      {"settings name is a folder", [&] { fs::create_directory(Ini()); }, Ini(),
       "読み込めないファイルは書き換えません (Is a directory)", [] {}},
      {"program folder is a file", [&] { WriteFile(dir_.File("notafolder"), old); },
       dir_.File("notafolder/mavu32.Ini"), "フォルダがありません", [] {}},
  };
  for (const auto& c : cases) {
    fs::remove_all(Ini());
    fs::remove_all(dir_.File("notafolder"));
    c.prepare();
    const std::vector<std::string> listing = test::FolderListing(dir_.path());
    try {
      SaveSettings(WithPictures({0, 4}), c.path);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const SettingsWriteError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + " に書き込めません\n" + c.reason) << c.name;
      EXPECT_EQ(e.Reason(), c.reason) << c.name;
    }
    c.undo();
    EXPECT_EQ(test::FolderListing(dir_.path()), listing) << c.name;
    for (const auto& file : {Ini(), dir_.File("notafolder")})
      if (fs::is_regular_file(file)) {
        EXPECT_EQ(ReadFile(file), old) << c.name;
      }
  }
}

}  // namespace
}  // namespace mavu
