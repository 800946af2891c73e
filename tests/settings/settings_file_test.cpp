/*
 * Drives LoadSettings and SaveSettings through a mavu32.Ini in a temporary folder and compares the
 * globals or the exact bytes of the file. Both functions work on shared process state: AppPath
 * leads to the file, SaveDat holds the sound values, and SpriteTable with SpriteCount holds the
 * pictures. A test therefore prepares these globals or the file, runs a load or a save, and looks
 * at the other side. The last two tests make the save fail and expect a SettingsWriteError that
 * names the path, with the old file kept.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/runtime/process_state.h"
#include "settings/state.h"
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
  void SetUp() override { AppPath = dir_.path(); }

  std::string Ini() const { return dir_.File("mavu32.Ini"); }
  void Load(const std::string& text) {
    WriteFile(Ini(), text);
    LoadSettings();
  }
  // Gives every entry a sprite object; the listed ones get a picture.
  void SetPictures(std::initializer_list<int> entries) {
    // New objects replace those of an earlier load, so entries that are not listed have an empty
    // Fname and count as having no picture.
    for (auto& s : SpriteTable) s = std::make_unique<TmavuMv>();
    for (int i : entries) {
      SpriteTable[i]->Fname = "/pics/" + std::to_string(i) + ".bmp";
      // The values follow from the index, so that a save which mixes up entries shows: entry 2
      // gets Sp 0, MvType 2, Kasa 1, and entry 5 gets 1, 5, 0.
      SpriteTable[i]->Sp = static_cast<std::uint8_t>(i % 2);
      SpriteTable[i]->MvType = static_cast<std::uint8_t>(i);
      SpriteTable[i]->Kasa = static_cast<std::uint8_t>(i < 3);
    }
  }

  test::TempDir dir_;
};

TEST_F(SettingsFile, WithoutAFileEverythingHasItsDefault) {
  // A stale count that the load has to bring down to 0, since the very first entry has no picture.
  SpriteCount = 10;
  LoadSettings();
  EXPECT_EQ(SaveDat.SoundFolder, "");
  EXPECT_EQ(SaveDat.SoundInterval, 15);
  EXPECT_EQ(SaveDat.SoundOn, 1);
  for (const auto& s : SpriteTable) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Fname, "");
    EXPECT_EQ(s->Sp, 0);
    EXPECT_EQ(s->MvType, 0);
    EXPECT_EQ(s->Kasa, 1);
  }
  EXPECT_EQ(SpriteCount, 0);
  // Loading must not create the file.
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(SettingsFile, ReadsValuesAndKeepsTheLowEightBitsOfPictureNumbers) {
  // Numbers may be hexadecimal with 0x or $: 0x1E is 30 and $101 is 257. Picture numbers keep only
  // their low byte, so 265 becomes 9, 256 becomes 0, 257 becomes 1 and -1 becomes 255. "20s" is no
  // number at all and gives the default 1, not 20.
  Load(
      "[WAV]\nPath=/snd/日本\nKan=0x1E\nAriNasi=0\n"
      "[BMP1]\nFname=a.bmp\nSp=1\nMvType=265\nKasa=256\n"
      "[BMP2]\nFname=b.jpg\nSp=$101\nMvType=-1\nKasa=20s\n");
  EXPECT_EQ(SaveDat.SoundFolder, "/snd/日本");
  EXPECT_EQ(SaveDat.SoundInterval, 30);
  EXPECT_EQ(SaveDat.SoundOn, 0);
  const TmavuMv& a = *SpriteTable[0];
  EXPECT_EQ(a.Fname, "a.bmp");
  EXPECT_EQ(a.Sp, 1);
  EXPECT_EQ(a.MvType, 9);
  EXPECT_EQ(a.Kasa, 0);
  const TmavuMv& b = *SpriteTable[1];
  EXPECT_EQ(b.Sp, 1);
  EXPECT_EQ(b.MvType, 255);
  EXPECT_EQ(b.Kasa, 1);
  EXPECT_EQ(SpriteCount, 2);
}

TEST_F(SettingsFile, CountStopsAtTheFirstEntryWithoutAPicture) {
  SpriteCount = 10;
  // BMP2 is missing, so the count ends at 1, yet the entries behind the gap are still filled in.
  Load("[BMP1]\nFname=a.bmp\n[BMP3]\nFname=c.bmp\nSp=1\nMvType=4\nKasa=0\n");
  EXPECT_EQ(SpriteCount, 1);
  EXPECT_EQ(SpriteTable[2]->Fname, "c.bmp");
  EXPECT_EQ(SpriteTable[2]->Sp, 1);
  EXPECT_EQ(SpriteTable[2]->MvType, 4);
  EXPECT_EQ(SpriteTable[2]->Kasa, 0);
}

TEST_F(SettingsFile, AllTenPicturesLeaveTheCountAsItWas) {
  std::string text;
  for (int n = 1; n <= 10; ++n) text += "[BMP" + std::to_string(n) + "]\nFname=p.bmp\n";
  // The count is set only when an entry without a picture is found. With ten pictures there is
  // none, so whatever the caller put there, here 7, remains.
  SpriteCount = 7;
  Load(text);
  EXPECT_EQ(SpriteCount, 7);
}

TEST_F(SettingsFile, ExistingSpritesAreKeptAndOnlyTheirSettingsChange) {
  for (auto& s : SpriteTable) s = std::make_unique<TmavuMv>();
  const TmavuMv* first = SpriteTable[0].get();
  SpriteTable[0]->X = 123;
  SpriteTable[0]->Fname = "old.bmp";
  // A key that the file lacks goes back to its default instead of keeping the old value: Fname
  // becomes empty, while X, which is no setting, survives in the same object.
  Load("[BMP1]\nMvType=3\n");
  EXPECT_EQ(SpriteTable[0].get(), first);
  EXPECT_EQ(first->X, 123);
  EXPECT_EQ(first->Fname, "");
  EXPECT_EQ(first->MvType, 3);
}

TEST_F(SettingsFile, NewFileHoldsExactlyTheWrittenSectionsInOrder) {
  SetPictures({1});
  SpriteTable[1]->Sp = 1;
  SpriteTable[1]->MvType = 9;
  SpriteTable[1]->Kasa = 0;
  // The order is SoundOn, SoundInterval, SoundFolder. Neither 2 nor -5 is forced into a range;
  // both are written as they stand.
  SaveDat = {2, -5, "/snd"};
  SaveSettings();
  EXPECT_EQ(ReadFile(Ini()),
            "[WAV]\nPath=/snd\nKan=-5\nAriNasi=2\n"
            "[BMP1]\nFname=/pics/1.bmp\nSp=1\nMvType=9\nKasa=0\n");
}

// Pictures in entries 0, 2 and 5 become BMP1 to BMP3. Later picture sections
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
  SetPictures({0, 2, 5});
  SaveDat = {1, 20, "/new"};
  SaveSettings();
  // A changed value keeps the spacing round its equals sign, and the missing AriNasi goes in after
  // the section's last key, before the blank line. BMP5 has no Fname and gets none. The new
  // sections BMP2 and BMP3 go to the end of the file.
  EXPECT_EQ(ReadFile(Ini()),
            "; my settings\n[WAV]\nPath = /new\nKan=20\nExtra=keep\nAriNasi=1\n\n"
            "[BMP1]\nFname=/pics/0.bmp\nSp=0\nMvType=0\nKasa=1\n"
            "[Other]\nFname=stays\n"
            "[BMP4]\nFname=\nSp=1\nMvType=7\n"
            "[BMP5]\nSp=1\n"
            "[BMP6]\nFname=\n"
            "[BMP2]\nFname=/pics/2.bmp\nSp=0\nMvType=2\nKasa=1\n"
            "[BMP3]\nFname=/pics/5.bmp\nSp=1\nMvType=5\nKasa=0\n");
  LoadSettings();
  // This depends on the emptied Fname in BMP4: with four.bmp still there, the load would count a
  // fourth picture.
  EXPECT_EQ(SpriteCount, 3);
  EXPECT_EQ(SpriteTable[3]->Fname, "");
}

TEST_F(SettingsFile, SaveWithoutPicturesWritesTheSoundSectionOnly) {
  SetPictures({});
  SaveSettings();
  EXPECT_EQ(ReadFile(Ini()), "[WAV]\nPath=\nKan=15\nAriNasi=1\n");

  // Without a [WAV] section in the file, the save appends one behind the sections that are there.
  WriteFile(Ini(), "[BMP1]\nFname=a.bmp\nSp=1\n");
  SaveSettings();
  EXPECT_EQ(ReadFile(Ini()), "[BMP1]\nFname=\nSp=1\n[WAV]\nPath=\nKan=15\nAriNasi=1\n");
}

TEST_F(SettingsFile, SaveKeepsLineEndsByteOrderMarkAndPermissions) {
  // Section and key names match whatever their case and keep their spelling, so kan is updated and
  // no second Kan appears. Added lines take the file's CRLF ends. The value turns to 15 because
  // the file is never loaded here and SaveDat still has its default.
  WriteFile(Ini(), "\xEF\xBB\xBF[wav]\r\nkan=1\r\n");
  fs::permissions(Ini(), fs::perms::owner_read | fs::perms::owner_write);
  SetPictures({0});
  SaveSettings();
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
  SetPictures({0, 1});
  SpriteTable[0]->Fname = "   ";
  SpriteTable[1]->Fname = "'quoted name.bmp'";
  // 200 fits in eight bits, so the low-byte rule of reading leaves it alone.
  SpriteTable[1]->Kasa = 200;
  SaveDat = {0, 300, " /music with blank "};
  SaveSettings();
  const std::string path0 = SpriteTable[0]->Fname, path1 = SpriteTable[1]->Fname;
  // Wipes the globals so that the values below can only come from the file; the folder must then
  // be named again before loading.
  ResetProcessState();
  AppPath = dir_.path();
  SpriteCount = 10;
  LoadSettings();
  EXPECT_EQ(SpriteTable[0]->Fname, path0);
  EXPECT_EQ(SpriteTable[1]->Fname, path1);
  EXPECT_EQ(SpriteTable[1]->Kasa, 200);
  EXPECT_EQ(SaveDat.SoundFolder, " /music with blank ");
  EXPECT_EQ(SaveDat.SoundInterval, 300);
  EXPECT_EQ(SpriteCount, 2);
}

// A lone CR from a hand-edited file (or a line break taken from the dialog)
// would make a line of its own: the value is written without it, and every
// other key is written as usual.
TEST_F(SettingsFile, LineBreaksInAValueAreDroppedAndBlockNothing) {
  Load("[WAV]\nPath=a\rb\nKan=3\n[BMP1]\nFname=c\r\rd.bmp\n");
  // Reading does not take a lone CR as the end of a line, so it stays inside the value.
  ASSERT_EQ(SaveDat.SoundFolder, "a\rb");
  SpriteTable[1]->Fname = "e\nf\r\n.bmp";
  SaveDat.SoundInterval = 4;
  SaveSettings();
  EXPECT_EQ(ReadFile(Ini()),
            "[WAV]\nPath=ab\nKan=4\nAriNasi=1\n"
            "[BMP1]\nFname=cd.bmp\nSp=0\nMvType=0\nKasa=1\n"
            "[BMP2]\nFname=ef.bmp\nSp=0\nMvType=0\nKasa=1\n");
  // Only the written text loses the line breaks; the values in memory keep them.
  EXPECT_EQ(SaveDat.SoundFolder, "a\rb");
  EXPECT_EQ(SpriteTable[1]->Fname, "e\nf\r\n.bmp");
}

// The folder lets anyone replace the file, but the file itself is not the
// user's to write: the save fails with the path and the file stays as it
// was, also its owner.
TEST_F(SettingsFile, FileTheUserMayNotWriteIsKeptAndTheSaveSaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to switch users";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  const std::string old = "[WAV]\nKan=1\n";
  // Two ways of being barred from writing: 0444 is the user's own file but read-only, 0644 belongs
  // to the superuser.
  for (const mode_t mode : {0444, 0644}) {
    WriteFile(Ini(), old);
    ASSERT_EQ(chmod(Ini().c_str(), mode), 0);
    const uid_t owner = mode == 0444 ? test::kOrdinaryUid : 0;
    ASSERT_EQ(chown(Ini().c_str(), owner, owner), 0);
    SetPictures({0});
    // The child's result tells the outcomes apart: 0 for the expected message, 1 for no error, 2
    // for another message.
    const int code = test::RunAsOrdinaryUser([&] {
      try {
        SaveSettings();
        return 1;
      } catch (const SettingsWriteError& e) {
        return std::string(e.what()) == Ini() + " に書き込めません" ? 0 : 2;
      }
    });
    EXPECT_EQ(code, 0) << std::oct << mode;
    EXPECT_EQ(ReadFile(Ini()), old);
    struct stat st {};
    ASSERT_EQ(stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_mode & 07777, mode);
    // Exactly one entry in the folder, so the failed save left no extra file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
  }
}

// Every setup makes the save fail for any user, the superuser included. The
// message names the full path; the file, the folder and the globals are as
// they were before.
TEST_F(SettingsFile, WriteFailureReportsThePathAndChangesNothing) {
  const std::string old = "[WAV]\nKan=1\n";
  struct Case {
    const char* name;
    std::function<void()> prepare;  // may change AppPath
    std::function<void()> undo;
  };
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const Case cases[] = {
      {"file size limit",
       [&] {
         WriteFile(Ini(), old);
         // By default SIGXFSZ would end the test process; when it is ignored, the write past the
         // limit fails with an error instead.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = saved;
         // Eight bytes are too few even for the 12 bytes of the old text, which is why that is
         // written before the limit applies. Only the soft limit drops, so undo can raise it
         // again.
         small.rlim_cur = 8;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &saved);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
      {"settings name is a folder", [&] { fs::create_directory(Ini()); }, [] {}},
      {"program folder is a file",
       [&] {
         WriteFile(dir_.File("notafolder"), old);
         AppPath = dir_.File("notafolder/");
       },
       [] {}},
  };
  for (const auto& c : cases) {
    // Clears what the case before left behind, including its change to AppPath.
    fs::remove_all(Ini());
    fs::remove_all(dir_.File("notafolder"));
    AppPath = dir_.path();
    SetPictures({0, 4});
    SaveDat = {0, 99, "/snd"};
    c.prepare();
    // Read after prepare, which may have moved AppPath. The listing below also comes after it, so
    // that the comparison shows only what the save itself did.
    const std::string path = SettingsPath();
    std::vector<std::string> listing;
    for (const auto& e : fs::directory_iterator(dir_.path())) listing.push_back(e.path().string());
    try {
      SaveSettings();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const SettingsWriteError& e) {
      EXPECT_EQ(std::string(e.what()), path + " に書き込めません") << c.name;
    }
    // Undone before the checks, so that the file size limit does not outlast the save it is meant
    // for.
    c.undo();
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(dir_.path())) after.push_back(e.path().string());
    // A directory iterator gives no fixed order, so both lists are sorted before they are
    // compared.
    std::sort(listing.begin(), listing.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, listing) << c.name;
    for (const auto& file : {Ini(), dir_.File("notafolder")})
      if (fs::is_regular_file(file)) {
        EXPECT_EQ(ReadFile(file), old) << c.name;
      }
    EXPECT_EQ(SaveDat.SoundInterval, 99);
    EXPECT_EQ(SpriteTable[4]->Fname, "/pics/4.bmp");
  }
}

}  // namespace
}  // namespace mavu
