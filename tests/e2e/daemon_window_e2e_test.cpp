// The saver inside a window that a screen-saver daemon hands it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "e2e/harness.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

class DaemonWindowTest : public ::testing::Test {
 protected:
  Xvfb x;
  test::TempDir dir;
  std::string exe = InstallMavu(dir.path());
  Window window = 0;

  // A white window, as a daemon would make it, at (50, 40).
  void SetUp() override {
    Display* d = x.display();
    window = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 40, 300, 200, 0, 0,
                                 WhitePixel(d, DefaultScreen(d)));
    XMapWindow(d, window);
    XSync(d, False);
  }
  std::string Hex(unsigned long id) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lX", id);
    return buf;
  }
  bool BlackAt(int px, int py) { return x.Capture().Pixel(px, py) == kBlack; }
};

TEST_F(DaemonWindowTest, DrawsIntoTheGivenWindowOnly) {
  auto p = x.Start({exe, "-window-id", Hex(window)});
  ASSERT_TRUE(WaitUntil([&] { return BlackAt(60, 50) && BlackAt(349, 239); }, 5s)) << p->Output();
  EXPECT_NE(x.Capture().Pixel(351, 241), kWhite);  // outside: the root, untouched
  EXPECT_FALSE(x.HasClass("TfrMavu")) << "no window of its own";
  p->Signal(SIGTERM);
  EXPECT_EQ(p->Wait(5s), 0);
}

TEST_F(DaemonWindowTest, EnvironmentNamesTheWindowAndResizesAreFollowed) {
  auto p = x.Start({exe, "--root"}, {{"XSCREENSAVER_WINDOW", std::to_string(window)}});
  ASSERT_TRUE(WaitUntil([&] { return BlackAt(349, 239); }, 5s)) << p->Output();
  XResizeWindow(x.display(), window, 500, 400);
  XSync(x.display(), False);
  EXPECT_TRUE(WaitUntil([&] { return BlackAt(549, 439); }, 5s)) << "the surface follows the window";
  for (int sig : {SIGINT}) {
    p->Signal(sig);
    EXPECT_EQ(p->Wait(5s), 0);
  }
}

TEST_F(DaemonWindowTest, EndsOnEachSignal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    XClearWindow(x.display(), window);  // white again
    XSync(x.display(), False);
    auto p = x.Start({exe, "-window-id", std::to_string(window)});
    ASSERT_TRUE(WaitUntil([&] { return BlackAt(60, 50); }, 5s));
    p->Signal(sig);
    EXPECT_EQ(p->Wait(5s), 0) << sig;
  }
}

TEST_F(DaemonWindowTest, BadWindowIdsAreRefusedClearly) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-window-id", "0x7fffff0"}, {"-window-id", "xyz"},
        {"-window-id"}}) {
    auto p = x.Start([&] { auto a = args; a.insert(a.begin(), exe); return a; }());
    EXPECT_EQ(p->Wait(3s), 1) << args[0];
    EXPECT_NE(p->Output().find("Mavu32: "), std::string::npos) << p->Output();
  }
  auto p = x.Start({exe}, {{"XSCREENSAVER_WINDOW", "0xZZ"}});
  EXPECT_EQ(p->Wait(3s), 1);
}

// The daemon destroys its window while the saver draws into it: the saver
// ends at once with 0 and not a word, as on SIGTERM (whether it learns of it
// from the window's end or from an error about its next frame).
TEST_F(DaemonWindowTest, AWindowThatGoesAwayEndsTheSaverQuietly) {
  test::WriteFile(dir.File("p.bmp"), test::Bmp24(30, 20, std::vector<Color>(600, 0x3060C0)));
  test::WriteFile(dir.File("mavu32.Ini"), "[WAV]\nAriNasi=0\n[BMP1]\nFname=" + dir.File("p.bmp") +
                                              "\nSp=1\nMvType=0\nKasa=0\n");
  auto p = x.Start({exe, "-window-id", Hex(window)});
  ASSERT_TRUE(WaitUntil([&] { return BlackAt(60, 50); }, 5s)) << p->Output();
  XDestroyWindow(x.display(), window);
  XSync(x.display(), False);
  EXPECT_EQ(p->Wait(5s), 0) << p->Output();
  EXPECT_EQ(p->Output(), "");
}

// A second saver in the same window comes up and draws. The first one,
// with no pictures, draws again only when the window is exposed or resized,
// which clearing it does not do: black after the clearing is the second's.
TEST_F(DaemonWindowTest, SecondInstanceIsAllowed) {
  auto a = x.Start({exe, "-window-id", Hex(window)});
  ASSERT_TRUE(WaitUntil([&] { return BlackAt(60, 50); }, 10s)) << a->Output();
  XClearWindow(x.display(), window);  // white again
  XSync(x.display(), False);
  ASSERT_FALSE(BlackAt(60, 50));
  auto b = x.Start({exe, "-window-id", Hex(window)});
  EXPECT_TRUE(WaitUntil([&] { return BlackAt(60, 50); }, 10s)) << "the second saver must draw too\n"
                                                               << b->Output();
  EXPECT_TRUE(b->Running());
  EXPECT_TRUE(a->Running());
}

}  // namespace
}  // namespace mavu::e2e
