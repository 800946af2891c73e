// The saver on a Wayland desktop with two monitors: headless sway with two
// outputs of different sizes, the saver running through Xwayland. Every
// pixel of both outputs is the saver's, the primary output shows the frames
// of a saver on that one monitor, and a monitor added while it runs ends it.
// sway refuses to run as root, so as root the test makes a user of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "e2e/harness.h"
#include "e2e/monitor_frames.h"
#include "e2e/screen_capture.h"
#include "e2e/system_user.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

const std::vector<Monitor> kOutputs = {{0, 0, 1280, 720, true}, {1280, 0, 800, 600, false}};

class SwayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InPath("sway") || !InPath("grim") || !InPath("Xwayland"))
      GTEST_SKIP() << "sway cannot start: sway, grim or Xwayland is missing";
    if (geteuid() == 0) {
      user = std::make_unique<ThrowawayUser>("mavu-sway-" + std::to_string(getpid()));
      home = user->home() + "/";
    } else {
      own_home = std::make_unique<test::TempDir>();
      home = own_home->path();
    }
    WriteOwn(home + "sway.conf",
             "output HEADLESS-1 mode 1280x720 position 0 0\n"
             "output HEADLESS-2 mode 800x600 position 1280 0\n"
             "xwayland enable\n"
             "exec /bin/sh -c 'echo \"$DISPLAY $WAYLAND_DISPLAY $SWAYSOCK\" > " + home + "sway-env'\n");
    sway = std::make_unique<Process>(As({"sway", "-c", home + "sway.conf"},
                                        {{"XDG_RUNTIME_DIR", home},
                                         {"WLR_BACKENDS", "headless"},
                                         {"WLR_HEADLESS_OUTPUTS", "2"},
                                         {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                         {"WLR_RENDERER", "pixman"}}));
    if (!WaitUntil([&] { return ReadEnv(); }, 10s))
      GTEST_SKIP() << "sway cannot start: " << sway->Output();

    folder = std::make_unique<test::TempDir>();
    chmod(folder->path().c_str(), 0755);
    exe = InstallMavu(folder->path());
    WriteMonitorSettings(folder->path());
  }

  std::vector<std::string> As(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env = {}) const {
    if (user) return user->As(argv, env);
    std::vector<std::string> out{"env", "HOME=" + home};
    for (const auto& [k, v] : env) out.push_back(k + "=" + v);
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
  }

  void WriteOwn(const std::string& path, const std::string& content) const {
    if (user)
      user->WriteOwnFile(path, content);
    else
      test::WriteFile(path, content);
  }

  // What sway tells its programs: the X display of its Xwayland, its own
  // Wayland display and its command socket.
  bool ReadEnv() {
    std::ifstream in(home + "sway-env");
    in >> display >> wayland >> swaysock;
    return !swaysock.empty();
  }

  std::map<std::string, std::string> WaylandEnv() const {
    return {{"XDG_RUNTIME_DIR", home}, {"WAYLAND_DISPLAY", wayland}, {"SWAYSOCK", swaysock}};
  }

  // Both outputs side by side, as the monitors lie, from grim.
  Bitmap Capture() {
    Bitmap screen;
    screen.SetSize(2080, 720);
    for (std::size_t i = 0; i < kOutputs.size(); ++i) {
      const std::string file = home + "output" + std::to_string(i + 1) + ".ppm";
      const std::string output = "HEADLESS-" + std::to_string(i + 1);
      if (RunCommand(As({"grim", "-t", "ppm", "-o", output, file}, WaylandEnv())) != 0)
        return Bitmap{};
      const Bitmap out = ReadPpm(file);
      for (int y = 0; y < out.Height() && y < screen.Height(); ++y)
        for (int x = 0; x < out.Width() && kOutputs[i].x + x < screen.Width(); ++x)
          screen.SetRawPixel(kOutputs[i].x + x, y, out.Pixel(x, y));
    }
    return screen;
  }

  std::unique_ptr<ThrowawayUser> user;
  std::unique_ptr<test::TempDir> own_home;
  std::string home, display, wayland, swaysock;
  std::unique_ptr<Process> sway;
  std::unique_ptr<test::TempDir> folder;
  std::string exe;
};

TEST_F(SwayTest, EveryOutputShowsTheSaverAndAnOutputAddedEndsIt) {
  // Xwayland starts with its first client, so the first frames may pass
  // before the outputs can be read.
  const auto frames = HeadlessFrames(folder->path(), kOutputs, 20);
  const auto alone = HeadlessFrames(folder->path(), {kOutputs[0]}, 20);
  for (std::size_t k = 0; k < frames.size(); ++k) ASSERT_TRUE(ShowsAt(frames[k][0], 0, 0, alone[k][0]));

  auto saver = std::make_unique<Process>(As({exe, "/s"}, {{"DISPLAY", display}}));
  // Each output shows, pixel for pixel, the same tick's frame of its own
  // monitor: no pixel of the desktop is left anywhere.
  int shown = -1;
  EXPECT_TRUE(WaitUntil([&] { return (shown = TickShown(Capture(), kOutputs, frames)) >= 0; }, 19s))
      << "the outputs never showed the known frames\n" << saver->Output();

  ASSERT_EQ(RunCommand(As({"swaymsg", "create_output"}, WaylandEnv())), 0);
  EXPECT_EQ(saver->Wait(5s), 0) << "a monitor added must end the saver";
}

}  // namespace
}  // namespace mavu::e2e
