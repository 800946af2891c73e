// The watcher's figures, printed rather than judged (bench/watch_cost.sh runs
// it; the suite is disabled in the test run): wake-ups, CPU time and
// resident memory over a minute of waiting, the time from the threshold to
// the saver shown and from the user's input to the saver gone, on X11 and on
// sway (the saver through Xwayland).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e/desktops.h"
#include "e2e/system_user.h"
#include "e2e/watch_support.h"

namespace mavu::e2e {
namespace {

struct ProcStats {
  long switches = 0;    // voluntary and involuntary context switches: each wake-up is one
  double cpu_s = 0;     // user and system time
  long rss_kb = 0;
};

ProcStats Stats(pid_t pid) {
  ProcStats s;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream in(line);
    std::string key;
    long value = 0;
    in >> key >> value;
    if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") s.switches += value;
    if (key == "VmRSS:") s.rss_kb = value;
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  s.cpu_s = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return s;
}

// Whether the saver's window is on the screen, asked as a program of the desktop would.
bool SaverShown(Desktop& d) {
  return RunCommand(d.Inside({"xdotool", "search", "--onlyvisible", "--class", "TfrMavu"})) == 0;
}

void Figures(DesktopKind kind, int wait_seconds) {
  DesktopOptions options;
  options.xwayland = true;
  std::string why;
  auto desktop = StartDesktop(kind, options, &why);
  if (!desktop) GTEST_SKIP() << why;
  const char* name = DesktopName(kind);
  {
    Watched w(*desktop, MavuExe(), 600);
    ASSERT_TRUE(w.WaitWatching()) << w.watcher().Output();
    const ProcStats before = Stats(w.watcher().pid());
    sleep(static_cast<unsigned>(wait_seconds));
    const ProcStats after = Stats(w.watcher().pid());
    std::printf("%s: waiting %d s: %ld wake-ups (%.1f a minute), CPU %.3f s, resident %ld kB\n", name,
                wait_seconds, after.switches - before.switches,
                60.0 * static_cast<double>(after.switches - before.switches) / wait_seconds,
                after.cpu_s - before.cpu_s, after.rss_kb);
  }
  const int seconds = 3;
  Watched w(*desktop, MavuExe(), seconds);
  ASSERT_TRUE(w.WaitWatching()) << w.watcher().Output();
  for (int round = 0; round < 3; ++round) {
    desktop->Key();
    const auto input = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return SaverShown(*desktop); }, 20s)) << w.watcher().Output();
    const double shown = SecondsSince(input) - seconds;
    desktop->Key();
    const auto active = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return !SaverShown(*desktop) && w.Savers().empty(); }, 10s));
    std::printf("%s: threshold to saver shown %.0f ms, input to saver gone %.0f ms\n", name, shown * 1000,
                SecondsSince(active) * 1000);
  }
}

TEST(DISABLED_WatchFigures, X11) { Figures(DesktopKind::kX11, 60); }
TEST(DISABLED_WatchFigures, Sway) { Figures(DesktopKind::kSway, 60); }

}  // namespace
}  // namespace mavu::e2e
