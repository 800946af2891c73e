// The saver on an X display with two monitors: a nested Xephyr server with
// two heads of different sizes, joined by Xinerama (its RandR tells of the
// first head only). Each monitor gets a window of its own; the primary shows
// the frames of a saver on that one monitor, the other its own animation;
// input on any window ends the whole saver.
#include <gtest/gtest.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "e2e/harness.h"
#include "e2e/monitor_frames.h"
#include "e2e/system_user.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

const std::vector<Monitor> kHeads = {{0, 0, 640, 480, true}, {640, 0, 400, 300, false}};

// Every mapped window of class TfrMavu, where it lies.
std::vector<Xvfb::Geometry> SaverWindows(Xvfb& x) {
  Display* d = x.display();
  XSync(d, False);
  std::vector<Xvfb::Geometry> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XClassHint hint{};
    XWindowAttributes a{};
    if (!XGetClassHint(d, children[i], &hint)) continue;
    const bool ours = hint.res_class && std::string(hint.res_class) == "TfrMavu";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (ours && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
      out.push_back(x.GeometryOf(children[i]));
  }
  if (children) XFree(children);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  return out;
}

class TwoHeadsE2e : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!InPath("Xephyr")) GTEST_SKIP() << "Xephyr is not installed (apt-get install xserver-xephyr)";
    x = Xvfb::Nested(host, {"640x480", "400x300"});
    if (GetParam()) wm = x->StartWindowManager();
    exe = InstallMavu(dir.path());
    WriteMonitorSettings(dir.path());
  }

  // Starts the saver and waits until both monitors have their window.
  std::unique_ptr<Process> StartSaver() {
    auto p = x->Start({exe, "/s"});
    EXPECT_TRUE(WaitUntil([&] { return SaverWindows(*x).size() == 2; }, 5s)) << p->Output();
    return p;
  }

  Xvfb host{"1100x520x24"};
  std::unique_ptr<Xvfb> x;
  std::unique_ptr<Process> wm;
  test::TempDir dir;
  std::string exe;
};

TEST_P(TwoHeadsE2e, EachMonitorShowsItsOwnKnownFrames) {
  const auto frames = HeadlessFrames(dir.path(), kHeads, 3);
  // The primary's frames are those of a saver on that one monitor.
  const auto alone = HeadlessFrames(dir.path(), {kHeads[0]}, 3);
  for (std::size_t k = 0; k < frames.size(); ++k) ASSERT_TRUE(ShowsAt(frames[k][0], 0, 0, alone[k][0]));

  auto p = StartSaver();
  const auto windows = SaverWindows(*x);
  ASSERT_EQ(windows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(windows[i].x, kHeads[i].x);
    EXPECT_EQ(windows[i].y, kHeads[i].y);
    EXPECT_EQ(windows[i].width, kHeads[i].width);
    EXPECT_EQ(windows[i].height, kHeads[i].height);
  }
  // The first tick's frames on both monitors (a slow capture may meet a later one).
  int shown = -1;
  EXPECT_TRUE(WaitUntil([&] { return (shown = TickShown(x->Capture(), kHeads, frames)) >= 0; }, 6s))
      << "the monitors never showed the same tick's known frames";
  x->Xdotool({"key", "a"});
  EXPECT_EQ(p->Wait(3s), 0);
}

// The pointer moves are counted over both windows: eleven leave the saver
// running, the twelfth ends it, wherever it happens.
TEST_P(TwoHeadsE2e, MovesOnBothMonitorsCountTogether) {
  auto p = StartSaver();
  for (int i = 1; i <= 11; ++i) x->FakeMotion(i % 2 ? 700 + i : 100 + i, 100);
  EXPECT_TRUE(x->WaitUntilHandled(x->WaitForClass("TfrMavu"))) << "eleven moves must not end the saver";
  EXPECT_TRUE(p->Running());
  x->FakeMotion(720, 150);
  EXPECT_EQ(p->Wait(3s), 0);
}

// A click on the other monitor ends the saver too, and while it runs a
// second start without a switch finds it and ends at once.
TEST_P(TwoHeadsE2e, ClickOnTheOtherMonitorEndsTheSaver) {
  auto p = StartSaver();
  auto second = x->Start({exe});
  EXPECT_EQ(second->Wait(5s), 0);
  EXPECT_EQ(SaverWindows(*x).size(), 2u);
  x->Xdotool({"mousemove", "800", "200", "click", "1"});
  EXPECT_EQ(p->Wait(3s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, TwoHeadsE2e, ::testing::Values(false, true),
    [](const auto& param_info) { return param_info.param ? "Openbox" : "NoWindowManager"; });

}  // namespace
}  // namespace mavu::e2e
