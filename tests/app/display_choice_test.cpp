// Which launches may run the saver on Wayland.
#include <gtest/gtest.h>

#include "app/display_choice.h"

namespace mavu {
namespace {

// The second field goes to ParseLaunch as the daemon's window, the third is the Wayland display
// and the fourth the forced choice. An empty display name counts as none, and "x11" wins over a
// display that is there.
TEST(DisplayChoice, FullScreenOnAWaylandDesktopUnlessX11IsAskedFor) {
  const struct {
    std::vector<std::string> args;
    const char* xscreensaver_window;
    const char* wayland_display;
    const char* forced;
    bool wayland;
  } rows[] = {
      {{}, nullptr, "wayland-0", nullptr, true},
      {{"/s"}, nullptr, "/run/user/1000/wayland-1", nullptr, true},
      {{}, nullptr, "wayland-0", "wayland", true},
      {{}, nullptr, "wayland-0", "x11", false},
      {{"/s"}, nullptr, nullptr, nullptr, false},
      {{"/s"}, nullptr, "", nullptr, false},
      // A daemon's window and the window for trying it out are X11 windows.
      {{"--root"}, "0x400008", "wayland-0", nullptr, false},
      {{"--window-id", "0x400008"}, nullptr, "wayland-0", nullptr, false},
      {{"--window"}, nullptr, "wayland-0", nullptr, false},
  };
  // Each row goes through ParseLaunch first, so the answer rests on the launch as it is really
  // parsed; an argument that came to be read as another kind would show up here too.
  for (const auto& row : rows) {
    const Launch launch = ParseLaunch(row.args, row.xscreensaver_window);
    EXPECT_EQ(MayUseWayland(launch, row.wayland_display, row.forced), row.wayland)
        << (row.args.empty() ? "" : row.args[0]) << " " << (row.wayland_display ? row.wayland_display : "-")
        << " " << (row.forced ? row.forced : "-");
  }
}

}  // namespace
}  // namespace mavu
