// The program's modes and the saver window, driven as a user would.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include "e2e/harness.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

using test::TempDir;

class SpineTest : public ::testing::Test {
 protected:
  Xvfb x;
  TempDir dir;
  std::string exe = InstallMavu(dir.path());

  std::unique_ptr<Process> StartSaver(const std::string& arg = "/s") {
    auto p = x.Start(arg.empty() ? std::vector<std::string>{exe} : std::vector<std::string>{exe, arg});
    EXPECT_NE(x.WaitForClass("TfrMavu"), 0u) << p->Output();
    return p;
  }
};

struct ModeRow {
  const char* arg;
  enum { kSaver, kSettings, kExitAtOnce } outcome;
};

// With no saver running: which window each first argument opens.
TEST_F(SpineTest, FirstArgumentChoosesTheMode) {
  const ModeRow rows[] = {
      {"/p", ModeRow::kExitAtOnce}, {"-p", ModeRow::kExitAtOnce}, {"/c", ModeRow::kSettings},
      {"-c", ModeRow::kSettings},   {"/c:1234", ModeRow::kSettings}, {"-cx", ModeRow::kSettings},
      {"/s", ModeRow::kSaver},      {"-s", ModeRow::kSaver},     {"", ModeRow::kSaver},
      {"/S", ModeRow::kSaver},      {"/C", ModeRow::kSaver},     {"/P", ModeRow::kSaver},
      {"/a", ModeRow::kSaver},      {"/", ModeRow::kSaver},      {"/p1", ModeRow::kSaver},
      {"/ss", ModeRow::kSaver},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arg);
    auto p = x.Start(*row.arg ? std::vector<std::string>{exe, row.arg} : std::vector<std::string>{exe});
    if (row.outcome == ModeRow::kExitAtOnce) {
      EXPECT_EQ(p->Wait(3s), 0);
      EXPECT_FALSE(x.HasClass("TfrMavu"));
      continue;
    }
    const char* cls = row.outcome == ModeRow::kSaver ? "TfrMavu" : "TfrSetOp";
    ASSERT_NE(x.WaitForClass(cls), 0u) << p->Output();
    EXPECT_TRUE(p->Running());
    if (row.outcome == ModeRow::kSaver) {
      x.Xdotool({"key", "space"});
    } else {
      p->Signal(SIGTERM);
    }
    EXPECT_TRUE(p->Wait(3s).has_value());
    ASSERT_TRUE(WaitUntil([&] { return !x.HasClass(cls); }));
  }
}

// --help, -h and --version print and end without touching the display: with
// DISPLAY empty, a start that opened a window would end with 1.
TEST(SpineUsage, HelpAndVersionPrintWithoutAWindow) {
  TempDir dir;
  const std::string exe = InstallMavu(dir.path());
  const struct {
    const char* arg;
    std::vector<std::string> says;
  } rows[] = {
      {"--help",
       {"Usage: mavu32", "--window-id", "--version", "MAVU32_DISPLAY=x11", "Settings: " + dir.File("mavu32.Ini")}},
      {"-h", {"Usage: mavu32", "/c, -c"}},
      {"--version", {"Mavu32 2.00\n"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arg);
    Process p({exe, row.arg}, {{"DISPLAY", ""}});
    ASSERT_EQ(p.Wait(5s), 0) << p.Output();
    for (const std::string& text : row.says)
      EXPECT_NE(p.Output().find(text), std::string::npos) << p.Output();
  }
}

TEST_F(SpineTest, PreviewWithAWindowHandleEndsAtOnce) {
  auto p = x.Start({exe, "/p", "12345"});
  EXPECT_EQ(p->Wait(3s), 0);
}

// A second start without "/s" ends at once while a saver window exists;
// "/s" starts a second saver regardless.
TEST_F(SpineTest, SingleInstanceTest) {
  auto first = StartSaver();
  for (const char* arg : {"", "/S", "/a", "/"}) {
    SCOPED_TRACE(arg);
    auto p = x.Start(*arg ? std::vector<std::string>{exe, arg} : std::vector<std::string>{exe});
    EXPECT_EQ(p->Wait(3s), 0);
  }
  auto second = x.Start({exe, "/s"});
  EXPECT_TRUE(WaitUntil([&] { return x.CountClass("TfrMavu") == 2; }, 10s))
      << "a second saver must come up: " << second->Output();
  EXPECT_TRUE(second->Running());
  EXPECT_TRUE(first->Running());
}

TEST_F(SpineTest, SaverCoversTheScreenOnTopAndOffTheTaskbar) {
  auto p = StartSaver();
  const Window w = x.WaitForClass("TfrMavu");
  const auto g = x.GeometryOf(w);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, x.width());
  EXPECT_EQ(g.height, x.height());
  // The states are set right after the window maps.
  for (const char* s : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE"})
    EXPECT_TRUE(WaitUntil([&] {
      const auto states = x.AtomProperty(w, "_NET_WM_STATE");
      return std::find(states.begin(), states.end(), s) != states.end();
    }, 2s)) << s;
  // With no settings the screen is black.
  ASSERT_TRUE(WaitUntil([&] { return x.Capture().Pixel(400, 300) == kBlack; }, 3s));
  const Bitmap screen = x.Capture();
  for (int y = 0; y < screen.Height(); y += 37)
    for (int xx = 0; xx < screen.Width(); xx += 41) ASSERT_EQ(screen.Pixel(xx, y), kBlack);
}

bool PointerHidden(Display* d) {
  XFixesCursorImage* img = XFixesGetCursorImage(d);
  if (!img) return false;
  bool any_visible = false;
  for (int i = 0; i < img->width * img->height; ++i) any_visible |= (img->pixels[i] >> 24) != 0;
  XFree(img);
  return !any_visible;
}

TEST_F(SpineTest, PointerHiddenWhileRunning) {
  auto p = StartSaver();
  x.FakeMotion(100, 100);  // one move: counted, not closing
  EXPECT_TRUE(WaitUntil([&] { return PointerHidden(x.display()); }, 2s));
  EXPECT_TRUE(x.WaitUntilHandled(x.WaitForClass("TfrMavu"))) << "the move ended the saver";
  EXPECT_TRUE(p->Running());
}

TEST_F(SpineTest, AnyKeyCloses) {
  for (const char* key : {"a", "Shift_L", "Alt_L", "F10", "Escape"}) {
    SCOPED_TRACE(key);
    auto p = StartSaver();
    x.Xdotool({"key", key});
    EXPECT_EQ(p->Wait(3s), 0);
  }
}

TEST_F(SpineTest, LeftClickClosesOtherButtonsDoNot) {
  auto p = StartSaver();
  const Window w = x.WaitForClass("TfrMavu");
  for (unsigned button : {3u, 2u}) {
    XTestFakeButtonEvent(x.display(), button, True, CurrentTime);
    XTestFakeButtonEvent(x.display(), button, False, CurrentTime);
  }
  XSync(x.display(), False);
  EXPECT_TRUE(x.WaitUntilHandled(w)) << "a right or middle click ended the saver";
  EXPECT_TRUE(p->Running());
  x.FakeClick(200, 200);
  EXPECT_EQ(p->Wait(3s), 0);
}

// The first eleven pointer moves only count; the twelfth closes, however small.
TEST_F(SpineTest, TwelfthMouseMoveCloses) {
  auto p = StartSaver();
  const Window w = x.WaitForClass("TfrMavu");
  for (int i = 1; i <= 11; ++i) x.FakeMotion(200 + i, 200);
  EXPECT_TRUE(x.WaitUntilHandled(w)) << "eleven moves must not close";
  EXPECT_TRUE(p->Running());
  x.FakeMotion(213, 200);
  EXPECT_EQ(p->Wait(3s), 0);
}

// On a 256-colour display the window's colormap is the saver palette and the
// screen is still black.
TEST(SpinePalette, EightBitDisplay) {
  Xvfb x("800x600x8");
  TempDir dir;
  auto p = x.Start({InstallMavu(dir.path()), "/s"});
  ASSERT_NE(x.WaitForClass("TfrMavu"), 0u) << p->Output();
  ASSERT_TRUE(WaitUntil([&] {
    XSync(x.display(), False);
    int n = 0;
    Colormap* cm = XListInstalledColormaps(x.display(), DefaultRootWindow(x.display()), &n);
    bool ours = false;
    if (n > 0) {
      XColor c;
      c.pixel = 249;  // pure red in the saver palette
      XQueryColor(x.display(), cm[0], &c);
      ours = c.red == 0xFFFF && c.green == 0 && c.blue == 0;
    }
    if (cm) XFree(cm);
    return ours;
  }, 3s));
  EXPECT_TRUE(WaitUntil([&] { return x.Capture().Pixel(400, 300) == kBlack; }, 3s));
  x.Xdotool({"key", "a"});
  EXPECT_EQ(p->Wait(3s), 0);
}

}  // namespace
}  // namespace mavu::e2e

namespace mavu::e2e {
namespace {

// Under a window manager the saver still covers the screen, stays on top and
// keeps off the taskbar: the manager itself reports the states it applied.
TEST(SpineUnderWindowManager, OpenboxKeepsTheSaverFullScreenAndOffTheTaskbar) {
  Xvfb x;
  auto wm = x.StartWindowManager();
  test::TempDir dir;
  auto p = x.Start({InstallMavu(dir.path()), "/s"});
  const Window w = x.WaitForClass("TfrMavu");
  ASSERT_NE(w, 0u) << p->Output();
  for (const char* s : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE"})
    EXPECT_TRUE(WaitUntil([&] {
      const auto states = x.AtomProperty(w, "_NET_WM_STATE");
      return std::find(states.begin(), states.end(), s) != states.end();
    }, 3s)) << s;
  EXPECT_TRUE(WaitUntil([&] {
    const auto g = x.GeometryOf(w);
    return g.x == 0 && g.y == 0 && g.width == x.width() && g.height == x.height();
  }, 3s));
  x.Xdotool({"key", "a"});
  EXPECT_EQ(p->Wait(3s), 0);
}

}  // namespace
}  // namespace mavu::e2e
