// The watcher's org.freedesktop.ScreenSaver is open to every program of the
// session: malformed calls get D-Bus errors, a program cannot release
// another's inhibitor, a flood of Inhibit calls is bounded and dies with
// its sender, and GetActive and SimulateUserActivity do what they say.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include "e2e/bus_client.h"
#include "e2e/desktops.h"
#include "e2e/watch_support.h"

namespace mavu::e2e {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

class WatchBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    desktop = StartDesktop(DesktopKind::kX11, {}, &why);
    if (!desktop) GTEST_SKIP() << why;
    w = std::make_unique<Watched>(*desktop, WatchStandInExe(), 2);
    ASSERT_TRUE(w->WaitWatching()) << w->watcher().Output();
    bus = std::make_unique<BusClient>(desktop->SessionBus());
    ASSERT_TRUE(WaitUntil([&] { return bus->NameHasOwner(kName); }));
  }
  bool Active(const char* path) { return bus->Call(kName, path, kInterface, "GetActive").number != 0; }

  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<Watched> w;
  std::unique_ptr<BusClient> bus;
};

TEST_F(WatchBusTest, BadCallsGetErrorsAndNoOneReleasesAnotherProgramsInhibitor) {
  const std::string path = "/org/freedesktop/ScreenSaver";
  struct Bad {
    const char* method;
    const char* signature;
  } bad[] = {{"Inhibit", ""}, {"Inhibit", "u"}, {"UnInhibit", ""}, {"UnInhibit", "s"}, {"Lock", ""}};
  for (const auto& b : bad) {
    const auto r = *b.signature == 'u'   ? bus->Call(kName, path, kInterface, b.method, "u", 7u)
                   : *b.signature == 's' ? bus->Call(kName, path, kInterface, b.method, "s", "x")
                                         : bus->Call(kName, path, kInterface, b.method);
    EXPECT_FALSE(r.ok()) << b.method << "(" << b.signature << ")";
  }
  BusClient other(desktop->SessionBus());
  const auto cookie = bus->Inhibit();
  ASSERT_TRUE(cookie);
  EXPECT_FALSE(other.UnInhibit(*cookie));
  EXPECT_FALSE(bus->UnInhibit(*cookie + 1000));
  // Still held: idle well past the threshold, no saver; let go, it comes.
  desktop->Key();
  EXPECT_FALSE(w->WaitForSaver(true, 4s));
  EXPECT_TRUE(bus->UnInhibit(*cookie));
  EXPECT_TRUE(w->WaitForSaver(true, 15s)) << w->watcher().Output();
  EXPECT_TRUE(w->watcher().Running());
}

TEST_F(WatchBusTest, AFloodOfInhibitorsIsBoundedAndGoesWithItsSender) {
  auto flood = std::make_unique<BusClient>(desktop->SessionBus());
  int granted = 0, refused = 0;
  for (int i = 0; i < 200; ++i) (flood->Inhibit() ? granted : refused)++;
  EXPECT_GT(granted, 0);
  EXPECT_LE(granted, 64);
  EXPECT_EQ(granted + refused, 200);
  // Another program may still inhibit; the flood's sender leaves, and only
  // the other's inhibitor is left to release.
  const auto mine = bus->Inhibit("/ScreenSaver");
  ASSERT_TRUE(mine);
  flood.reset();
  desktop->Key();
  EXPECT_FALSE(w->WaitForSaver(true, 4s));
  EXPECT_FALSE(Active("/ScreenSaver"));
  EXPECT_TRUE(bus->UnInhibit(*mine, "/ScreenSaver"));
  ASSERT_TRUE(w->WaitForSaver(true, 15s)) << w->watcher().Output();
  EXPECT_TRUE(WaitUntil([&] { return Active("/ScreenSaver") && Active("/org/freedesktop/ScreenSaver"); }));
  // Activity a program reports ends the saver; idleness counts from it.
  bus->Call(kName, "/ScreenSaver", kInterface, "SimulateUserActivity");
  const auto simulated = Clock::now();
  EXPECT_TRUE(w->WaitForSaver(false, 5s));
  ASSERT_TRUE(w->WaitForSaver(true, 15s));
  EXPECT_GE(SecondsSince(simulated), 2 - 0.2);
}

TEST_F(WatchBusTest, ADesktopThatTakesTheNameOverTakesTheInhibitorsAlong) {
  ASSERT_TRUE(bus->Inhibit());
  // A desktop's own service starting later asks for the name and gets it.
  BusClient desktop_service(desktop->SessionBus());
  ASSERT_GE(sd_bus_request_name(desktop_service.bus(), kName, SD_BUS_NAME_REPLACE_EXISTING), 0);
  desktop->Key();
  const auto replaced = Clock::now();
  ASSERT_TRUE(w->WaitForSaver(true, 15s)) << w->watcher().Output();
  EXPECT_GE(SecondsSince(replaced), 2 - 0.2);
}

}  // namespace
}  // namespace mavu::e2e
