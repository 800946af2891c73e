#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "settings/state.h"
#include "platform/runtime/random.h"
#include "platform/sound/sound.h"
#include "saver/background_sound.h"
#include "saver/frm_mavu.h"
#include "support/clean_state.h"
#include "support/restricted_child.h"
#include "support/test_support.h"

namespace mavu {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

class Recorder : public SoundBackend {
 public:
  void PlayAsync(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

class BackgroundSoundTest : public test::CleanState {
 protected:
  void SetUp() override {
    SetSoundBackend(&recorder_);
    start_ = fs::current_path();
  }
  void TearDown() override { fs::current_path(start_); }
  // A sound folder holding empty files of these names.
  std::string Folder(const std::vector<std::string>& names) {
    const std::string folder = dir_.File("sounds/");
    fs::create_directory(folder);
    for (const std::string& name : names) WriteFile(folder + name, "");
    return folder;
  }
  // The saver window after its folder step and its show handler.
  std::unique_ptr<TfrMavu> CreateAndShow() {
    auto form = std::make_unique<TfrMavu>(ScreenInfo{640, 480, false});
    ListSoundFolder(SaveDat, form->wavFname);
    form->FormShow();
    return form;
  }
  void Tick(TfrMavu& form, int times) {
    ASSERT_TRUE(form.Timer2.Armed());
    for (int i = 0; i < times; ++i) form.Timer2.OnTimer();
  }

  Recorder recorder_;
  fs::path start_;
  TempDir dir_;
};

// An empty name, a missing folder or a file where the folder should be: the
// sound is off for this run, and only in memory.
TEST_F(BackgroundSoundTest, MissingFolderTurnsSoundOffInMemoryOnly) {
  AppPath = dir_.path();
  const std::string settings = "[WAV]\nSoundOn=1\n";
  WriteFile(dir_.File("mavu32.Ini"), settings);
  WriteFile(dir_.File("plain.wav"), "");
  for (const std::string& folder : {std::string(), dir_.File("missing/"), dir_.File("plain.wav")}) {
    SaveDat.SoundOn = 1;
    SaveDat.SoundFolder = folder;
    auto form = CreateAndShow();
    EXPECT_EQ(SaveDat.SoundOn, 0) << folder;
    EXPECT_EQ(form->wavFname.Count(), 0);
    EXPECT_FALSE(form->Timer2.Armed());
    EXPECT_EQ(fs::current_path(), start_);
    EXPECT_EQ(test::ReadFile(dir_.File("mavu32.Ini")), settings);
  }
}

TEST_F(BackgroundSoundTest, SoundOffStillListsAndEntersTheFolder) {
  SaveDat.SoundOn = 0;
  SaveDat.SoundFolder = Folder({"b.wav", "A.WAV", "c.mp3"});
  auto form = CreateAndShow();
  ASSERT_EQ(form->wavFname.Count(), 2);
  EXPECT_EQ(form->wavFname.Item(0), "A.WAV");
  EXPECT_EQ(form->wavFname.Item(1), "b.wav");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), SaveDat.SoundFolder));
  EXPECT_FALSE(form->Timer2.Armed());
}

// Only SoundOn 1 with an interval that fits a 32-bit count of milliseconds
// arms the timer; 0 seconds arms one that never fires.
TEST_F(BackgroundSoundTest, ArmsOnlyWhenOnWithAUsableInterval) {
  struct Case { std::int32_t on, seconds; bool armed; int ms; };
  const Case cases[] = {
      {1, 15, true, 15000},  {1, 1, true, 1000},         {1, 2147483, true, 2147483000},
      {2, 15, false, 0},     {0, 15, false, 0},          {-1, 15, false, 0},
      {1, 0, false, 0},      {1, -1, false, 0},          {1, INT_MIN, false, 0},
      {1, 2147484, false, 0}, {1, 3000000, false, 0},    {1, INT_MAX, false, 0},
  };
  const std::string folder = Folder({"a.wav"});
  for (const Case& c : cases) {
    SaveDat.SoundOn = c.on;
    SaveDat.SoundInterval = c.seconds;
    SaveDat.SoundFolder = folder;
    auto form = CreateAndShow();
    EXPECT_EQ(form->Timer2.Armed(), c.armed) << c.on << " " << c.seconds;
    if (c.armed) {
      EXPECT_EQ(form->Timer2.Interval(), c.ms);
    }
    EXPECT_EQ(SaveDat.SoundOn, c.on);
  }
}

TEST_F(BackgroundSoundTest, FolderWithoutWavFilesArmsNothing) {
  SaveDat.SoundFolder = Folder({"x.mp3", ".hidden.wav"});
  auto form = CreateAndShow();
  EXPECT_EQ(SaveDat.SoundOn, 1);
  EXPECT_FALSE(form->Timer2.Armed());
}

TEST_F(BackgroundSoundTest, OneFilePlaysAtEveryTick) {
  SaveDat.SoundFolder = Folder({"only.WAV"});
  auto form = CreateAndShow();
  Tick(*form, 3);
  EXPECT_EQ(recorder_.played, std::vector<std::string>(3, "only.WAV"));
}

// Each tick takes exactly one integer draw below the count from the shared
// source, and plays the name at that index by its bare name.
TEST_F(BackgroundSoundTest, ThreeFilesFollowTheSharedDraws) {
  SaveDat.SoundFolder = Folder({"c.wav", "a.wav", "B.wav"});
  auto form = CreateAndShow();
  const std::vector<std::string> sorted = {"a.wav", "B.wav", "c.wav"};
  RandomInt(1000);  // a frame's draw before the first tick
  Tick(*form, 20);
  LcgRandom fresh;
  fresh.Int(1000);
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(sorted[fresh.Int(3)]);
  EXPECT_EQ(recorder_.played, expected);
  EXPECT_EQ(ProcessRandom().State(), fresh.State());
  EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 3u);
}

// A folder that exists but cannot be opened or entered: creation carries on
// with the sound off and an empty list. Checked in a child that cannot
// override permission bits, so it holds when the tests run as root.
TEST_F(BackgroundSoundTest, UnusableFolderTurnsSoundOffWithoutStoppingCreation) {
  const std::string folder = Folder({"a.wav"});
  for (mode_t mode : {0000, 0300, 0600}) {
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    SaveDat.SoundOn = 1;
    SaveDat.SoundFolder = folder;
    const int code = test::RunRestricted([&] {
      FileList list("*.wav");
      try {
        ListSoundFolder(SaveDat, list);
      } catch (...) {
        return 1;
      }
      return SaveDat.SoundOn == 0 && list.Count() == 0 ? 0 : 2;
    });
    if (code == test::kCannotRestrict) GTEST_SKIP() << "cannot drop the file access capabilities";
    EXPECT_EQ(code, 0) << std::oct << mode;
  }
  chmod(folder.c_str(), 0700);
}

}  // namespace
}  // namespace mavu
