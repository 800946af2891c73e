// Inhibitors on each desktop for real: while a program holds one, no saver
// starts; once it lets go (or leaves the bus), the saver starts a whole
// threshold later. The inhibitors are those real programs use: a D-Bus
// Inhibit on org.freedesktop.ScreenSaver (ours on X11 and sway, KWin's with
// PowerDevil, GNOME's proxy with gnome-session), XScreenSaverSuspend on X11,
// a Wayland idle inhibitor on sway and KWin.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "e2e/bus_client.h"
#include "e2e/desktops.h"
#include "e2e/wayland_test_client.h"
#include "e2e/watch_support.h"

namespace mavu::e2e {
namespace {

constexpr int kSeconds = 2;

enum class Hold { kBus, kBusOwnerLeaves, kXSuspend, kWayland };

// An inhibitor held by the test on the desktop.
class Holder {
 public:
  virtual ~Holder() = default;
  virtual void Release() = 0;
};

class BusHolder : public Holder {
 public:
  BusHolder(const std::string& bus, const char* path, bool leave) : path_(path), leave_(leave) {
    client_ = std::make_unique<BusClient>(bus);
    const auto cookie = client_->Inhibit(path);
    if (!cookie) throw std::runtime_error("Inhibit failed");
    cookie_ = *cookie;
  }
  void Release() override {
    if (leave_)
      client_.reset();  // a player that never un-inhibits, and quits
    else if (!client_->UnInhibit(cookie_, path_))
      throw std::runtime_error("UnInhibit failed");
  }

 private:
  std::unique_ptr<BusClient> client_;
  std::string path_;
  bool leave_;
  std::uint32_t cookie_ = 0;
};

// As mpv on X11: suspends the server's screen saver while it plays.
class XSuspendHolder : public Holder {
 public:
  explicit XSuspendHolder(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) throw std::runtime_error("cannot open " + display);
    XScreenSaverSuspend(display_, True);
    XSync(display_, False);
  }
  ~XSuspendHolder() override { XCloseDisplay(display_); }
  void Release() override {
    XScreenSaverSuspend(display_, False);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

class WaylandHolder : public Holder {
 public:
  explicit WaylandHolder(const std::string& socket) : client_(socket) {
    if (!client_.HoldIdleInhibitor(true)) throw std::runtime_error("no idle-inhibit protocol");
  }
  void Release() override { client_.HoldIdleInhibitor(false); }

 private:
  WaylandTestClient client_;
};

struct InhibitCase {
  DesktopKind desktop;
  Hold hold;
  const char* name;
};

class WatchInhibitTest : public ::testing::TestWithParam<InhibitCase> {
 protected:
  void SetUp() override {
    const auto& c = GetParam();
    DesktopOptions options;
    // KWin and GNOME keep D-Bus inhibitors in their own services.
    options.inhibitor_services = c.hold == Hold::kBus && (c.desktop == DesktopKind::kKwin ||
                                                          c.desktop == DesktopKind::kMutter);
    std::string why;
    desktop = StartDesktop(c.desktop, options, &why);
    if (!desktop) GTEST_SKIP() << why;
  }

  std::unique_ptr<Holder> Take() {
    switch (GetParam().hold) {
      case Hold::kBus: return std::make_unique<BusHolder>(desktop->SessionBus(), "/ScreenSaver", false);
      case Hold::kBusOwnerLeaves:
        return std::make_unique<BusHolder>(desktop->SessionBus(), "/org/freedesktop/ScreenSaver", true);
      case Hold::kXSuspend: return std::make_unique<XSuspendHolder>(desktop->XDisplay());
      case Hold::kWayland: return std::make_unique<WaylandHolder>(desktop->WaylandSocket());
    }
    return nullptr;
  }

  // KWin hands D-Bus inhibitors to PowerDevil, which shows them some
  // seconds later: the test waits until it does.
  bool DesktopSeesIt(bool held) {
    if (GetParam().hold != Hold::kBus || GetParam().desktop != DesktopKind::kKwin) return true;
    BusClient bus(desktop->SessionBus());
    return WaitUntil([&] {
      return (bus.Call("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                       "org.freedesktop.PowerManagement.Inhibit", "HasInhibit").number != 0) == held;
    }, 20s);
  }

  std::unique_ptr<Desktop> desktop;
};

TEST_P(WatchInhibitTest, NoSaverWhileHeldThenAWholeThresholdAfterTheRelease) {
  Watched w(*desktop, WatchStandInExe(), kSeconds);
  ASSERT_TRUE(w.WaitWatching()) << w.watcher().Output();
  auto holder = Take();
  ASSERT_TRUE(DesktopSeesIt(true));
  desktop->Key();
  // Idle for well over the threshold with the inhibitor held: no saver.
  EXPECT_FALSE(w.WaitForSaver(true, std::chrono::seconds(kSeconds + 3))) << w.watcher().Output();
  holder->Release();
  const auto released = Clock::now();
  ASSERT_TRUE(w.WaitForSaver(true, 20s)) << "the saver must start once the inhibitor is gone\n"
                                         << w.watcher().Output();
  EXPECT_GE(SecondsSince(released), kSeconds - 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WatchInhibitTest,
    ::testing::Values(InhibitCase{DesktopKind::kX11, Hold::kBus, "X11_DBus"},
                      InhibitCase{DesktopKind::kX11, Hold::kXSuspend, "X11_XScreenSaverSuspend"},
                      InhibitCase{DesktopKind::kSway, Hold::kBusOwnerLeaves, "sway_DBusOwnerLeaves"},
                      InhibitCase{DesktopKind::kSway, Hold::kWayland, "sway_WaylandIdleInhibitor"},
                      InhibitCase{DesktopKind::kKwin, Hold::kWayland, "KWin_WaylandIdleInhibitor"},
                      InhibitCase{DesktopKind::kKwin, Hold::kBus, "KWin_DBusThroughPowerDevil"},
                      InhibitCase{DesktopKind::kMutter, Hold::kBus, "Mutter_DBusThroughGnomeSession"}),
    [](const ::testing::TestParamInfo<InhibitCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace mavu::e2e
