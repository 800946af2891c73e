// The process ends promptly once its window closes: after O.K or ｷｬﾝｾﾙ in the
// settings dialog, and after a key in the saver while its sound device is
// open, with no window manager and under openbox.
//
// The budget is wide enough for a machine busy with other work; what it
// catches is an end that waits for something. The saver's sound device here
// is SDL's disk writer, told to take ten seconds over each buffer: the key
// comes right after the device opened, so an end that closes the device (or
// takes SDL's audio down) waits most of those ten seconds, far past the budget.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <filesystem>
#include <map>

#include "e2e/harness.h"
#include "dialog/form_layouts.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

using Clock = std::chrono::steady_clock;


#ifdef MAVU_SANITIZED
// LeakSanitizer's check at exit scans the whole heap (about a second here):
// that time is the sanitizer's, so the processes under test run without it,
// and the sanitized program's slower end gets a wider budget.
constexpr auto kEndBudget = std::chrono::milliseconds(2000);
const std::map<std::string, std::string> kEnv{{"ASAN_OPTIONS", "detect_leaks=0"}};
#else
constexpr auto kEndBudget = std::chrono::milliseconds(1000);
const std::map<std::string, std::string> kEnv;
#endif

// A short mono 16-bit WAV of a quiet square wave.
std::string ShortWav() {
  const int frames = 2205;  // 0.1 s at 22050 Hz
  std::string b;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
  };
  b += "RIFF", put(36 + frames * 2, 4), b += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
  b += "data", put(frames * 2, 4);
  for (int i = 0; i < frames; ++i) put(i / 50 % 2 ? 0x0200 : 0xFE00, 2);
  return b;
}

enum class Trigger { kCancel, kOk, kSaverKey };

struct Case {
  const char* name;
  Trigger trigger;
  bool openbox;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PromptExitTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().openbox) wm = x.StartWindowManager();
  }

  // The dialog's button `name`, clicked in its middle.
  void ClickButton(Window dialog, const std::string& name) {
    const auto g = x.GeometryOf(dialog);
    for (const LayoutControl& c : ParseLayout(k_frmSetOp_layout))
      if (c.name == name) x.FakeClick(g.x + c.left + c.width / 2, g.y + c.top + c.height / 2);
  }

  // A saver playing a sound every second, its first sound begun: the sound
  // device has opened (the disk writer has made its file).
  std::unique_ptr<Process> StartSaverWithSound() {
    const std::string folder = dir.File("sounds/");
    std::filesystem::create_directory(folder);
    test::WriteFile(folder + "a.wav", ShortWav());
    test::WriteFile(dir.File("mavu32.Ini"), "[WAV]\nPath=" + folder + "\nKan=1\nAriNasi=1\n");
    const std::string output = dir.File("sound.raw");
    std::map<std::string, std::string> env = kEnv;
    env.insert({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", output}, {"SDL_DISKAUDIODELAY", "10000"}});
    auto p = x.Start({exe, "/s"}, env);
    EXPECT_NE(x.WaitForClass("TfrMavu", 30s), 0u) << p->Output();
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(output); }, 30s)) << p->Output();
    return p;
  }

  Xvfb x{"1024x768x24"};
  std::unique_ptr<Process> wm;
  test::TempDir dir;
  std::string exe = InstallMavu(dir.path());
};

TEST_P(PromptExitTest, EndsWithinTheBudgetAfterTheTrigger) {
  std::unique_ptr<Process> p;
  if (GetParam().trigger == Trigger::kSaverKey) {
    p = StartSaverWithSound();
    x.FakeKey(XK_Shift_L);
  } else {
    p = x.Start({exe, "/c"}, kEnv);
    const Window w = x.WaitForClass("TfrSetOp", 30s);
    ASSERT_NE(w, 0u) << p->Output();
    // Once drawn, the dialog takes clicks.
    const auto g = x.GeometryOf(w);
    ASSERT_TRUE(WaitUntil([&] { return x.Capture().Pixel(g.x + 3, g.y + g.height - 3) != kBlack; }));
    ClickButton(w, GetParam().trigger == Trigger::kOk ? "btOk" : "btCan");
  }
  // The server has taken the click or the key.
  const auto delivered = Clock::now();
  const auto code = p->Wait(15s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - delivered);
  ASSERT_EQ(code, 0) << p->Output();
  EXPECT_LE(took, kEndBudget) << took.count() << " ms from the trigger to the end";
  RecordProperty("trigger_to_end_ms", static_cast<int>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, PromptExitTest,
    ::testing::Values(Case{"CancelNoWm", Trigger::kCancel, false}, Case{"OkNoWm", Trigger::kOk, false},
                      Case{"SaverKeyNoWm", Trigger::kSaverKey, false},
                      Case{"CancelOpenbox", Trigger::kCancel, true}, Case{"OkOpenbox", Trigger::kOk, true},
                      Case{"SaverKeyOpenbox", Trigger::kSaverKey, true}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace mavu::e2e
