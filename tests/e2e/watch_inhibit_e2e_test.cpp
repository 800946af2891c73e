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

#include <systemd/sd-bus.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "e2e/bus_client.h"
#include "e2e/desktops.h"
#include "e2e/wayland_test_client.h"
#include "e2e/watch_support.h"

namespace mavu::e2e {
namespace {

constexpr int kSeconds = 2;

enum class Hold { kBus, kBusOwnerLeaves, kXSuspend, kWayland, kLogind };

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

// systemd-logind as far as idle blocks go, on a private system bus: its
// manager's BlockInhibited, which `systemd-inhibit --what=idle` sets, and
// the change signal. Served from a thread of its own.
class FakeLogind : public Holder {
 public:
  explicit FakeLogind(const std::string& address) : client_(address) {
    if (sd_bus_add_object_vtable(client_.bus(), &slot_, kPath, kInterface, kVtable, this) < 0 ||
        sd_bus_request_name(client_.bus(), "org.freedesktop.login1", 0) < 0)
      throw std::runtime_error("cannot serve org.freedesktop.login1");
    Set("shutdown:sleep:idle");
    thread_ = std::thread([this] {
      while (!stop_) {
        Emit();
        sd_bus_process(client_.bus(), nullptr);
        sd_bus_wait(client_.bus(), 50'000);
      }
    });
  }
  ~FakeLogind() override {
    stop_ = true;
    thread_.join();
    sd_bus_slot_unref(slot_);
  }
  void Release() override { Set("shutdown:sleep"); }

 private:
  static constexpr const char* kPath = "/org/freedesktop/login1";
  static constexpr const char* kInterface = "org.freedesktop.login1.Manager";
  void Set(const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = value;
    changed_ = true;
  }
  // The signal carries the value, which Get reads: the lock is let go first.
  void Emit() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!changed_) return;
      changed_ = false;
    }
    sd_bus_emit_properties_changed(client_.bus(), kPath, kInterface, "BlockInhibited", nullptr);
  }
  static int Get(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                 sd_bus_error*) {
    auto* self = static_cast<FakeLogind*>(data);
    std::lock_guard<std::mutex> lock(self->mutex_);
    return sd_bus_message_append(reply, "s", self->value_.c_str());
  }
  static const sd_bus_vtable kVtable[];

  BusClient client_;
  sd_bus_slot* slot_ = nullptr;
  std::mutex mutex_;
  std::string value_;
  bool changed_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

const sd_bus_vtable FakeLogind::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("BlockInhibited", "s", FakeLogind::Get, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END};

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
    // KWin and GNOME keep D-Bus inhibitors in their own services; logind
    // lives on the system bus.
    const bool desktop_keeps_them = c.desktop == DesktopKind::kKwin || c.desktop == DesktopKind::kMutter;
    options.inhibitor_services = c.hold == Hold::kLogind || (c.hold == Hold::kBus && desktop_keeps_them);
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
      case Hold::kLogind: return std::make_unique<FakeLogind>(desktop->Env().at("DBUS_SYSTEM_BUS_ADDRESS"));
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
  // logind runs before the session: its block is there when the watcher starts.
  auto holder = GetParam().hold == Hold::kLogind ? Take() : nullptr;
  Watched w(*desktop, WatchStandInExe(), kSeconds);
  ASSERT_TRUE(w.WaitWatching()) << w.watcher().Output();
  if (!holder) holder = Take();
  ASSERT_TRUE(DesktopSeesIt(true));
  // A saver may have started while the desktop did not show the inhibitor
  // yet (PowerDevil's lag can pass the threshold on a busy machine): the key
  // ends it, and idleness counts from here.
  desktop->Key();
  ASSERT_TRUE(w.WaitForSaver(false, 5s)) << w.watcher().Output();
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
                      InhibitCase{DesktopKind::kX11, Hold::kLogind, "X11_LogindIdleBlock"},
                      InhibitCase{DesktopKind::kSway, Hold::kBusOwnerLeaves, "sway_DBusOwnerLeaves"},
                      InhibitCase{DesktopKind::kSway, Hold::kWayland, "sway_WaylandIdleInhibitor"},
                      InhibitCase{DesktopKind::kKwin, Hold::kWayland, "KWin_WaylandIdleInhibitor"},
                      InhibitCase{DesktopKind::kKwin, Hold::kBus, "KWin_DBusThroughPowerDevil"},
                      InhibitCase{DesktopKind::kMutter, Hold::kBus, "Mutter_DBusThroughGnomeSession"}),
    [](const ::testing::TestParamInfo<InhibitCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace mavu::e2e
