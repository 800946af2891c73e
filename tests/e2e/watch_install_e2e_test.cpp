// `cmake --install` lays down the idle watcher's systemd user unit and XDG
// autostart entry, naming the installed executable, and both pass their
// desktops' own checks (systemd-analyze, desktop-file-validate). A per-user
// install puts the autostart entry among the user's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/harness.h"
#include "e2e/system_user.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

TEST(WatchInstallTest, UnitAndAutostartEntryAreInstalledAndValid) {
  if (!InPath("systemd-analyze") || !InPath("desktop-file-validate"))
    GTEST_SKIP() << "systemd-analyze or desktop-file-validate is missing";
  test::TempDir dir;
  const std::string home = dir.File("home");
  struct Case {
    std::string prefix, autostart;
  } cases[] = {{dir.File("opt"), dir.File("opt/etc/xdg/autostart")},
               {home + "/.local", home + "/.config/autostart"}};
  const std::string runtime = dir.File("run");
  mkdir(runtime.c_str(), 0700);
  for (const auto& c : cases) {
    ASSERT_EQ(RunCommand({"cmake", "--install", MAVU_BUILD_DIR, "--prefix", c.prefix},
                         {{"HOME", home}, {"XDG_CONFIG_HOME", ""}}),
              0);
    const std::string unit = c.prefix + "/share/systemd/user/mavu32-watch.service";
    const std::string entry = c.autostart + "/mavu32-watch.desktop";
    const std::string exe = c.prefix + "/lib/mavu32/Mavu32";
    EXPECT_NE(test::ReadFile(unit).find("ExecStart=" + exe + " --watch "), std::string::npos) << unit;
    EXPECT_NE(test::ReadFile(entry).find("Exec=" + exe + " --watch "), std::string::npos) << entry;
    EXPECT_EQ(RunCommand({"systemd-analyze", "--user", "verify", unit},
                         {{"XDG_RUNTIME_DIR", runtime}, {"MANPATH", c.prefix + "/share/man:"}}),
              0)
        << unit;
    EXPECT_EQ(RunCommand({"desktop-file-validate", entry}), 0) << entry;
  }
}

}  // namespace
}  // namespace mavu::e2e
