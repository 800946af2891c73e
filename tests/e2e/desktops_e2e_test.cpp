// The headless desktops the end-to-end tests run on: each comes up, runs a
// program inside its session (which reaches the session's bus), and takes
// input that the desktop counts as a user's.
#include <gtest/gtest.h>

#include "e2e/bus_client.h"
#include "e2e/desktops.h"
#include "e2e/system_user.h"

namespace mavu::e2e {
namespace {

class DesktopTest : public ::testing::TestWithParam<DesktopKind> {};

TEST_P(DesktopTest, RunsProgramsInItsSessionAndTakesInput) {
  std::string why;
  auto desktop = StartDesktop(GetParam(), {}, &why);
  if (!desktop) GTEST_SKIP() << why;
  // A program inside reaches the session bus and the display.
  const std::string display = desktop->Env().count("WAYLAND_DISPLAY") ? "$WAYLAND_DISPLAY" : "$DISPLAY";
  auto inside = desktop->Start({"sh", "-c",
                                "test -n \"" + display + "\" && dbus-send --session --print-reply "
                                "--dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId"});
  EXPECT_EQ(inside->Wait(10s), 0) << inside->Output();
  desktop->Key();
  if (GetParam() == DesktopKind::kMutter) {
    // Mutter's idle time starts again from the key.
    BusClient bus(desktop->SessionBus());
    auto idle = [&] {
      return bus.Call("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                      "org.gnome.Mutter.IdleMonitor", "GetIdletime").number;
    };
    EXPECT_TRUE(WaitUntil([&] { return idle() > 300; }, 5s));
    desktop->Key();
    EXPECT_LT(idle(), 300u);
  }
}

INSTANTIATE_TEST_SUITE_P(Headless, DesktopTest,
                         ::testing::Values(DesktopKind::kX11, DesktopKind::kSway, DesktopKind::kKwin,
                                           DesktopKind::kMutter),
                         [](const ::testing::TestParamInfo<DesktopKind>& param_info) {
                           return std::string(DesktopName(param_info.param));
                         });

}  // namespace
}  // namespace mavu::e2e
