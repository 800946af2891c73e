// The saver as a Wayland client on real compositors without a screen: sway
// (without Xwayland), KWin and Mutter, each with two outputs and (but for
// one test) an application that covers both and has the keyboard. Every
// output shows the saver's frames (the primary those of a saver on that one
// monitor, an output of scale 2 in device pixels), the saver takes the
// keyboard and pointer from the application, and a key ends it with exit
// code 0, as an output plugged in or taken away and the compositor's end do.
#include <gtest/gtest.h>

#include <optional>

#include "e2e/desktops.h"
#include "e2e/monitor_frames.h"
#include "e2e/screen_capture.h"
#include "e2e/system_user.h"
#include "e2e/wayland_test_client.h"

namespace mavu::e2e {
namespace {

// What the application shows: no pixel of it may be left once the saver is up.
constexpr unsigned kApplicationColour = 0xFF00FF;

class WaylandSaverTest : public ::testing::Test {
 protected:
  static constexpr int kStart = 20;  // where the pointer is when the saver starts

  // The desktop with outputs of `monitors`' sizes side by side, the saver's
  // settings and program in its folder, and (unless `bare`) the application
  // on every output. Skipped when the desktop cannot run here.
  void Start(DesktopKind kind, std::vector<Monitor> monitors, bool bare = false) {
    monitors_ = std::move(monitors);
    DesktopOptions options;
    options.screenshots = true;
    options.outputs.clear();
    for (const Monitor& m : monitors_) options.outputs.push_back(std::to_string(m.width) + "x" + std::to_string(m.height));
    std::string why;
    desktop_ = StartDesktop(kind, options, &why);
    if (!desktop_) GTEST_SKIP() << why;
    exe_ = desktop_->InstallForUser(MavuExe());
    folder_ = exe_.substr(0, exe_.rfind('/') + 1);
    WriteMonitorSettings(folder_);
    if (bare) return;
    app_ = std::make_unique<WaylandTestClient>(desktop_->WaylandSocket());
    ASSERT_TRUE(app_->CoverOutputs(kApplicationColour));
    // A desktop whose input devices come with the first input (Mutter's
    // remote desktop) has them now, and the application has their focus;
    // the pointer is near the desktop's corner.
    desktop_->Key();
    desktop_->Motion(-10000, -10000);
    desktop_->Motion(kStart, kStart);
    app_->ResetInput();
  }

  std::unique_ptr<Process> StartSaver() { return desktop_->Start({exe_, "/s"}); }

  // Keys until the saver ends: a desktop may take the first key of a new
  // virtual keyboard as held down already when it hands out the focus.
  std::optional<int> KeyUntilEnd(Process& saver) {
    std::optional<int> code;
    WaitUntil([&] {
      desktop_->Key();
      return (code = saver.Wait(400ms)).has_value();
    }, 10s);
    return code;
  }

  // Whether the saver comes up and takes the keyboard and the pointer from
  // the application (which has both since Start). Some compositors look
  // again at what lies under the pointer only when it moves: it is nudged
  // (a few times at most: the saver counts the moves).
  ::testing::AssertionResult TakesInput(Process& saver) {
    if (!WaitUntil([&] { return app_->Received().focus_lost > 0; }, 10s))
      return ::testing::AssertionFailure() << "the saver never took the keyboard\n" << saver.Output();
    for (int nudge = 0; nudge < 4; ++nudge) {
      desktop_->Motion(nudge % 2 ? -1 : 1, 0);
      if (WaitUntil([&] { return app_->Received().pointer_lost > 0; }, 1s)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the pointer stayed with the application\n" << saver.Output();
  }

  // Input that crosses every output (fewer moves than end the saver): from
  // near the corner to the middle of the first output, then of each other.
  void PointerOverEveryOutput() {
    int x = kStart, y = kStart;
    for (const Monitor& m : monitors_) {
      const int to_x = m.x + m.width / 2, to_y = m.y + m.height / 2;
      desktop_->Motion(to_x - x, to_y - y);
      x = to_x, y = to_y;
    }
  }

  std::vector<Monitor> monitors_;
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<WaylandTestClient> app_;
  std::string exe_, folder_;
};

const std::vector<Monitor> kSwayMonitors = {{0, 0, 1280, 720, true}, {1280, 0, 800, 600, false}};
const std::vector<std::string> kSwayOutputs = {"HEADLESS-1", "HEADLESS-2"};

TEST_F(WaylandSaverTest, SwayEveryOutputShowsItsFramesInDevicePixelsAndAKeyEndsIt) {
  Start(DesktopKind::kSway, kSwayMonitors);
  if (IsSkipped()) return;
  // The second output at scale 2: to the saver it is still a screen of 800 x 600.
  ASSERT_EQ(RunCommand(desktop_->Inside({"swaymsg", "output HEADLESS-2 scale 2"})), 0);
  // Frames of the first 20 seconds: the saver shows one a second, and a
  // busy machine may take a few to bring it up.
  const auto frames = HeadlessFrames(folder_, kSwayMonitors, 20);
  const auto alone = HeadlessFrames(folder_, {kSwayMonitors[0]}, 20);
  for (std::size_t k = 0; k < frames.size(); ++k) ASSERT_TRUE(ShowsAt(frames[k][0], 0, 0, alone[k][0]));
  auto saver = StartSaver();
  EXPECT_TRUE(WaitUntil([&] {
    return TickShown(GrimCapture(*desktop_, kSwayOutputs, kSwayMonitors), kSwayMonitors, frames) >= 0;
  }, 15s)) << "the outputs never showed the known frames\n" << saver->Output();
  EXPECT_EQ(KeyUntilEnd(*saver), 0) << saver->Output();
}

// Nothing on the desktop but its outputs, the saver started as soon as the
// compositor runs: every output still shows the saver's frames.
TEST_F(WaylandSaverTest, SwayOnADesktopJustStartedEveryOutputShowsItsFrames) {
  Start(DesktopKind::kSway, kSwayMonitors, /*bare=*/true);
  if (IsSkipped()) return;
  const auto frames = HeadlessFrames(folder_, kSwayMonitors, 20);
  auto saver = StartSaver();
  EXPECT_TRUE(WaitUntil([&] {
    return TickShown(GrimCapture(*desktop_, kSwayOutputs, kSwayMonitors), kSwayMonitors, frames) >= 0;
  }, 15s)) << "the outputs never showed the known frames\n" << saver->Output();
  EXPECT_EQ(KeyUntilEnd(*saver), 0) << saver->Output();
}

TEST_F(WaylandSaverTest, SwayAnOutputPluggedInOrTheCompositorsEndEndsTheSaverAndOneRunsAtATime) {
  Start(DesktopKind::kSway, kSwayMonitors);
  if (IsSkipped()) return;
  // The primary output is the one judged by: the others change from run to run.
  const std::vector<Monitor> primary = {kSwayMonitors[0]};
  const auto frames = HeadlessFrames(folder_, kSwayMonitors, 20);
  for (const char* change : {"create_output", "exit"}) {
    SCOPED_TRACE(change);
    auto saver = StartSaver();
    ASSERT_TRUE(WaitUntil([&] {
      return TickShown(GrimCapture(*desktop_, {kSwayOutputs[0]}, primary), primary, frames) >= 0;
    }, 15s)) << saver->Output();
    // Without a switch a second saver ends at once while this one runs.
    EXPECT_EQ(desktop_->Start({exe_})->Wait(5s), 0);
    EXPECT_TRUE(saver->Running());
    // sway ends before it answers "exit".
    RunCommand(desktop_->Inside({"swaymsg", change}));
    EXPECT_EQ(saver->Wait(5s), 0) << saver->Output();
  }
}

// No box can come up above the saver's windows: an error's message goes to
// standard error, and the saver goes on.
TEST_F(WaylandSaverTest, SwayAnErrorGoesToStandardErrorAndTheSaverGoesOn) {
  Start(DesktopKind::kSway, kSwayMonitors);
  if (IsSkipped()) return;
  const std::string faults = desktop_->InstallForUser(MavuFaultsExe());
  WriteMonitorSettings(faults.substr(0, faults.rfind('/') + 1));  // every copy has a folder of its own
  auto saver = desktop_->Start({faults, "--fail=Timer1", "/s"});
  ASSERT_TRUE(WaitUntil([&] { return saver->Output().find("injected fault in Timer1") != std::string::npos; },
                        10s)) << saver->Output();
  EXPECT_TRUE(saver->Running());
  EXPECT_EQ(KeyUntilEnd(*saver), 0) << saver->Output();
}

const std::vector<Monitor> kKwinMonitors = {{0, 0, 1280, 720, true}, {1280, 0, 1280, 720, false}};

TEST_F(WaylandSaverTest, KwinBothOutputsShowItsFramesKeysReachTheSaverNotTheApplicationAndAnOutputTakenAwayEndsIt) {
  Start(DesktopKind::kKwin, kKwinMonitors);
  if (IsSkipped()) return;
  const auto frames = HeadlessFrames(folder_, kKwinMonitors, 20);
  auto saver = StartSaver();
  ASSERT_TRUE(TakesInput(*saver));
  const auto screen = [&] {
    Bitmap all;
    all.SetSize(2560, 720);
    for (const Monitor& m : kKwinMonitors) {
      const Bitmap piece = KwinCapture(*desktop_, m);
      if (piece.Width() != m.width) return Bitmap{};
      for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) all.SetRawPixel(m.x + x, y, piece.RawPixel(x, y));
    }
    return all;
  };
  EXPECT_TRUE(WaitUntil([&] { return TickShown(screen(), kKwinMonitors, frames) >= 0; }, 15s))
      << "the outputs never showed the known frames\n" << saver->Output();
  app_->ResetInput();
  PointerOverEveryOutput();
  EXPECT_EQ(app_->Received().pointer, 0) << "the pointer reached the application over the saver";
  EXPECT_EQ(KeyUntilEnd(*saver), 0) << saver->Output();
  EXPECT_EQ(app_->Received().keys, 0) << "a key reached the application, not the saver";

  // An output taken away ends the saver, as one plugged in does.
  ASSERT_TRUE(WaitUntil([&] { return app_->Received().focus_gained > 0; }, 10s));
  app_->ResetInput();
  saver = StartSaver();
  ASSERT_TRUE(WaitUntil([&] { return app_->Received().focus_lost > 0; }, 10s)) << saver->Output();
  ASSERT_TRUE(app_->DisableOutput(1));
  EXPECT_EQ(saver->Wait(5s), 0) << saver->Output();
}

TEST_F(WaylandSaverTest, MutterBothOutputsCoveredAndAKeyFromRemoteDesktopEndsIt) {
  Start(DesktopKind::kMutter, kSwayMonitors);
  if (IsSkipped()) return;
  auto saver = StartSaver();
  ASSERT_TRUE(TakesInput(*saver));
  app_->ResetInput();
  PointerOverEveryOutput();
  EXPECT_EQ(app_->Received().pointer, 0) << "the pointer reached the application over the saver";
  EXPECT_EQ(KeyUntilEnd(*saver), 0) << saver->Output();
  EXPECT_EQ(app_->Received().keys, 0) << "a key reached the application, not the saver";
}

}  // namespace
}  // namespace mavu::e2e
