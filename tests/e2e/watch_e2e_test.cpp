// The idle watcher on each desktop for real: the saver starts after the
// threshold of idleness, ends on the user's input, and starts again after
// the next idle spell; the watcher ends its saver when it ends, also when it
// is killed. On X11 the real saver runs; on the Wayland desktops a stand-in
// (the saver's pixels do not matter here).
#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/desktops.h"
#include "e2e/system_user.h"
#include "e2e/watch_support.h"

namespace mavu::e2e {
namespace {

constexpr int kSeconds = 2;

class WatchTest : public ::testing::TestWithParam<DesktopKind> {
 protected:
  void SetUp() override {
    std::string why;
    desktop = StartDesktop(GetParam(), {}, &why);
    if (!desktop) GTEST_SKIP() << why;
  }
  std::string Exe() const { return GetParam() == DesktopKind::kX11 ? MavuExe() : WatchStandInExe(); }
  std::unique_ptr<Desktop> desktop;
};

TEST_P(WatchTest, StartsAfterIdlenessEndsOnInputAndStartsAgain) {
  Watched w(*desktop, Exe(), kSeconds);
  ASSERT_TRUE(w.WaitWatching()) << w.watcher().Output();
  ASSERT_TRUE(w.WaitForSaver(true, 15s)) << w.watcher().Output();
  const pid_t first = w.Savers().at(0);
  desktop->Key();
  const auto active = Clock::now();
  ASSERT_TRUE(w.WaitForSaver(false, 5s)) << "input must end the saver\n" << w.watcher().Output();
  EXPECT_TRUE(ProcessEnded(first));
  // The next idle spell counts from the input.
  ASSERT_TRUE(w.WaitForSaver(true, 15s)) << w.watcher().Output();
  EXPECT_GE(SecondsSince(active), kSeconds - 0.2);
  EXPECT_EQ(w.Savers().size(), 1u);
  // SIGTERM: the saver ends first, then the watcher, with 0.
  const pid_t second = w.Savers().at(0);
  w.watcher().Signal(SIGTERM);
  EXPECT_EQ(w.watcher().Wait(5s), 0) << w.watcher().Output();
  EXPECT_TRUE(ProcessEnded(second));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WatchTest,
                         ::testing::Values(DesktopKind::kX11, DesktopKind::kSway, DesktopKind::kKwin,
                                           DesktopKind::kMutter),
                         [](const ::testing::TestParamInfo<DesktopKind>& param_info) {
                           return std::string(DesktopName(param_info.param));
                         });

// The watcher's life on X11, with the stand-in saver.
class WatchLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    desktop = StartDesktop(DesktopKind::kX11, {}, &why);
    if (!desktop) GTEST_SKIP() << why;
  }
  std::unique_ptr<Desktop> desktop;
};

TEST_F(WatchLifeTest, ASecondWatcherInTheSessionSaysSoAndLeaves) {
  Watched first(*desktop, WatchStandInExe(), 60);
  ASSERT_TRUE(first.WaitWatching()) << first.watcher().Output();
  Watched second(*desktop, WatchStandInExe(), 60);
  EXPECT_EQ(second.watcher().Wait(10s), 0);
  EXPECT_NE(second.watcher().Output().find("already runs"), std::string::npos) << second.watcher().Output();
  EXPECT_TRUE(first.watcher().Running());
}

TEST_F(WatchLifeTest, EndingSignalsEndTheSaverFirst) {
  for (int sig : {SIGINT, SIGHUP}) {
    Watched w(*desktop, WatchStandInExe(), 1);
    ASSERT_TRUE(w.WaitForSaver(true, 15s)) << w.watcher().Output();
    const pid_t saver = w.Savers().at(0);
    w.watcher().Signal(sig);
    EXPECT_EQ(w.watcher().Wait(5s), 0) << sig;
    EXPECT_TRUE(ProcessEnded(saver)) << sig;
  }
}

TEST_F(WatchLifeTest, AKilledWatcherTakesItsSaverAlong) {
  Watched w(*desktop, WatchStandInExe(), 1);
  ASSERT_TRUE(w.WaitForSaver(true, 15s)) << w.watcher().Output();
  const pid_t saver = w.Savers().at(0);
  w.watcher().Signal(SIGKILL);
  const auto killed = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return ProcessEnded(saver); }, 5s));
  EXPECT_LT(SecondsSince(killed), 1.0);
}

TEST(WatchUsageTest, BadSecondsAreAnErrorOfOneLine) {
  for (const char* bad : {"0", "-5", "ten", "1.5"}) {
    Process p({MavuExe(), "--watch", bad});
    EXPECT_EQ(p.Wait(10s), 2) << bad;
    const std::string out = p.Output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  }
}

TEST(WatchUsageTest, NoIdleSourceIsAClearErrorAndExitOne) {
  Process p({"env", "-i", "PATH=/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
             "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent", MavuExe(), "--watch", "5"});
  EXPECT_EQ(p.Wait(10s), 1);
  EXPECT_NE(p.Output().find("no idle source"), std::string::npos) << p.Output();
}

}  // namespace
}  // namespace mavu::e2e
