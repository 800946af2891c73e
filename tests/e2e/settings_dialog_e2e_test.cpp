// The settings dialog and the about box on a real X server: where they
// appear, that their Japanese captions are drawn with real glyphs, and what
// the buttons do to the program and its settings file.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "e2e/harness.h"
#include "dialog/form_layouts.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

using test::TempDir;

constexpr const char* kIni =
    "[WAV]\r\nPath=/home/user/音声\r\nKan=30\r\nAriNasi=1\r\n"
    "[BMP1]\r\nFname=/home/user/写真/猫.bmp\r\nSp=1\r\nMvType=3\r\nKasa=0\r\n";

// Where each control lies on the screen, from the layout table (its numbers
// `times` over) and the window's origin: a scroll box's children sit inside
// its 2-pixel frame.
std::map<std::string, Xvfb::Geometry> ScreenRects(const char* layout, int wx, int wy, int times = 1) {
  std::map<std::string, Xvfb::Geometry> rects;
  std::map<std::string, std::string> kinds;
  for (const LayoutControl& c : ParseLayout(layout)) {
    kinds[c.name] = c.kind;
    const int w = c.width * times, h = c.height * times;
    if (c.kind == "form") {
      rects[c.name] = {wx, wy, w, h};
      continue;
    }
    const auto& p = rects.at(c.parent);
    const int inset = kinds[c.parent] == "scroll" ? 2 : 0;
    rects[c.name] = {p.x + inset + c.left * times, p.y + inset + c.top * times, w, h};
  }
  return rects;
}

// The height of the dark pixels in a rectangle, from the topmost row with
// one to the lowest; 0 when there are none.
int InkHeight(const Bitmap& screen, const Xvfb::Geometry& r) {
  int top = -1, bottom = -1;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      const Color c = screen.Pixel(x, y);
      if (((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) >= 3 * 90) continue;
      if (top < 0) top = y;
      bottom = y;
      break;
    }
  return top < 0 ? 0 : bottom - top + 1;
}

// Distinct rows of dark pixels in a rectangle. Real glyphs give many; the
// empty boxes a font without the characters draws give two or three
// (the box's top and bottom edge, and its sides).
int DistinctDarkRows(const Bitmap& screen, const Xvfb::Geometry& r) {
  std::set<std::vector<bool>> rows;
  for (int y = r.y; y < r.y + r.height; ++y) {
    std::vector<bool> row;
    bool any = false;
    for (int x = r.x; x < r.x + r.width; ++x) {
      const Color c = screen.Pixel(x, y);
      const bool dark = ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 90;
      row.push_back(dark);
      any |= dark;
    }
    if (any) rows.insert(row);
  }
  return static_cast<int>(rows.size());
}

class SettingsDialogTest : public ::testing::Test {
 protected:
  Xvfb x{"1024x768x24"};
  TempDir dir;
  std::string exe = InstallMavu(dir.path());
  std::string ini = dir.File("mavu32.Ini");

  Window Open(std::unique_ptr<Process>& p, std::map<std::string, std::string> env = {}) {
    p = x.Start({exe, "/c"}, env);
    const Window w = x.WaitForClass("TfrSetOp");
    EXPECT_NE(w, 0u) << p->Output();
    return w;
  }
  // The screen once the window has been drawn: the dialogs draw double
  // buffered, so one pixel of the grey face means the whole of it is there.
  Bitmap CaptureDrawn(Window w) {
    const auto g = x.GeometryOf(w);
    EXPECT_TRUE(WaitUntil([&] { return x.Capture().Pixel(g.x + 3, g.y + g.height - 3) != kBlack; }));
    return x.Capture();
  }
  // Clicks the middle of a control of the settings dialog.
  void Click(Window w, const std::string& control, const char* layout = k_frmSetOp_layout) {
    const auto g = x.GeometryOf(w);
    const auto r = ScreenRects(layout, g.x, g.y).at(control);
    x.Xdotool({"mousemove", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2),
               "click", "1"});
  }
};

TEST_F(SettingsDialogTest, OpensCentredOffTheTaskbarWithoutCloseFunction) {
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  const auto g = x.GeometryOf(w);
  EXPECT_EQ(g.width, 783);
  EXPECT_EQ(g.height, 376);
  EXPECT_EQ(g.x, (1024 - 783) / 2);
  EXPECT_EQ(g.y, (768 - 376) / 2);
  const auto states = x.AtomProperty(w, "_NET_WM_STATE");
  EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const Atom motif = XInternAtom(x.display(), "_MOTIF_WM_HINTS", False);
  ASSERT_EQ(XGetWindowProperty(x.display(), w, motif, 0, 5, False, motif, &type, &format, &count,
                               &after, &data), Success);
  ASSERT_EQ(count, 5u);
  const auto* hints = reinterpret_cast<const unsigned long*>(data);
  EXPECT_EQ(hints[1] & (1 | 32), 0u) << "neither all functions nor close";
  XFree(data);
  // The dialog's own icon: 32 x 32 ARGB, transparent round the monitor, its
  // screen black, the ball red.
  const Atom icon = XInternAtom(x.display(), "_NET_WM_ICON", False);
  ASSERT_EQ(XGetWindowProperty(x.display(), w, icon, 0, 2 + 32 * 32, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data), Success);
  ASSERT_EQ(count, 2u + 32 * 32);
  const auto* argb = reinterpret_cast<const unsigned long*>(data);
  EXPECT_EQ(argb[0], 32u);
  EXPECT_EQ(argb[1], 32u);
  const auto at = [&](int px, int py) { return argb[2 + py * 32 + px] & 0xFFFFFFFF; };
  EXPECT_EQ(at(0, 0) >> 24, 0u);
  EXPECT_EQ(at(4, 6), 0xFF000000u);
  EXPECT_EQ(at(11, 17), 0xFFD2401Eu);
  XFree(data);
}

TEST_F(SettingsDialogTest, EveryCaptionIsDrawnWithRealGlyphs) {
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  const auto g = x.GeometryOf(w);
  const auto rects = ScreenRects(k_frmSetOp_layout, g.x, g.y);
  const Bitmap screen = CaptureDrawn(w);
  const auto scroll = rects.at("ScrollBox1");
  for (const LayoutControl& c : ParseLayout(k_frmSetOp_layout)) {
    if (c.caption.empty() || c.kind == "form" || c.kind == "edit") continue;
    auto r = rects.at(c.name);
    if (c.kind == "group") r = {r.x + 6, r.y, r.width - 6, 14};  // the caption on the frame
    if (c.parent == "ScrollBox1" && r.y + r.height > scroll.y + scroll.height - 2) continue;  // scrolled away
    EXPECT_GE(DistinctDarkRows(screen, r), 5) << c.name << " " << c.caption;
  }
}

// The check above tells glyphs from empty boxes: with fontconfig limited to
// a font without Japanese characters, the same captions fail it.
TEST_F(SettingsDialogTest, CaptionCheckFailsWhenTheFontLacksTheCharacters) {
  test::WriteFile(dir.File("fonts.conf"),
                  "<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                  "<cachedir>" + dir.path() + "fc-cache</cachedir></fontconfig>");
  std::unique_ptr<Process> p;
  const Window w = Open(p, {{"FONTCONFIG_FILE", dir.File("fonts.conf")}});
  const auto g = x.GeometryOf(w);
  const auto rects = ScreenRects(k_frmSetOp_layout, g.x, g.y);
  const Bitmap screen = CaptureDrawn(w);
  for (const char* name : {"Label1", "Label3", "Label4"})
    EXPECT_LT(DistinctDarkRows(screen, rects.at(name)), 5) << name;
  EXPECT_GE(DistinctDarkRows(screen, rects.at("btOk")), 5) << "Latin text still draws";
}

TEST_F(SettingsDialogTest, OkWritesTheFileAndEnds) {
  test::WriteFile(ini, kIni);
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  Click(w, "otoNasi");
  Click(w, "btOk");
  EXPECT_EQ(p->Wait(5s), 0) << p->Output();
  const std::string written = test::ReadFile(ini);
  for (const char* line : {"Path=/home/user/音声", "Kan=30", "AriNasi=0", "Fname=/home/user/写真/猫.bmp",
                           "Sp=1", "MvType=3", "Kasa=0"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
}

// The settings file as section -> key -> value.
std::map<std::string, std::map<std::string, std::string>> ReadIni(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::string section, line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') section = line.substr(1, line.size() - 2);
    else if (const auto eq = line.find('='); eq != std::string::npos)
      ini[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return ini;
}

TEST_F(SettingsDialogTest, EmptyingARowTakesItsPictureOutOfTheFile) {
  test::WriteFile(ini, "[BMP1]\nFname=/p/a.bmp\n[BMP2]\nFname=/p/b.bmp\nMvType=4\n"
                       "[BMP3]\nFname=/p/c.bmp\nMvType=9\n[Other]\nKeep=1\n");
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  Click(w, "tx2");
  x.Xdotool({"key", "ctrl+a", "BackSpace"});
  Click(w, "btOk");
  ASSERT_EQ(p->Wait(5s), 0) << p->Output();
  auto file = ReadIni(test::ReadFile(ini));
  EXPECT_EQ(file["BMP1"]["Fname"], "/p/a.bmp");
  EXPECT_EQ(file["BMP2"]["Fname"], "/p/c.bmp");
  EXPECT_EQ(file["BMP2"]["MvType"], "9");
  EXPECT_EQ(file["BMP3"]["Fname"], "") << "no second copy of the last picture";
  EXPECT_EQ(file["Other"]["Keep"], "1");
}

TEST_F(SettingsDialogTest, CancelEndsWithoutWriting) {
  test::WriteFile(ini, kIni);
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  Click(w, "otoNasi");
  Click(w, "btCan");
  EXPECT_EQ(p->Wait(5s), 0) << p->Output();
  EXPECT_EQ(test::ReadFile(ini), kIni);
}

TEST_F(SettingsDialogTest, CloseRequestsAndEscapeAreIgnored) {
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(x.display(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
  XSendEvent(x.display(), w, False, NoEventMask, &e);
  XFlush(x.display());
  x.FakeKey(XK_Escape);  // to the window under the pointer: the dialog, centred
  ASSERT_TRUE(x.WaitUntilHandled(w)) << p->Output();
  EXPECT_TRUE(p->Running());
  EXPECT_TRUE(x.HasClass("TfrSetOp"));
}

// Window managers and tools read WM_NAME in its declared encoding: the
// Japanese title must come back as written, and xdotool finds it by name.
TEST_F(SettingsDialogTest, TitlesReadBackAsWrittenThroughXlib) {
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  EXPECT_EQ(x.TextProperty(w, "WM_NAME"), "MavuSSの設定");
  EXPECT_EQ(x.TextProperty(w, "WM_ICON_NAME"), "MavuSSの設定");
  Process search({"xdotool", "search", "--name", "MavuSSの設定"}, x.Env());
  EXPECT_EQ(search.Wait(5s), 0);
  EXPECT_NE(search.Output().find(std::to_string(w)), std::string::npos) << search.Output();
  Click(w, "btVer");
  const Window about = x.WaitForClass("TfrVer");
  ASSERT_NE(about, 0u) << p->Output();
  EXPECT_EQ(x.TextProperty(about, "WM_NAME"), "ﾊﾞｰｼﾞｮﾝ情報");
}

// At Xft.dpi 192 every length and font of the dialog doubles: the window is
// twice the layout's size and the captions are drawn twice as tall.
TEST(SettingsDialogScale, At192DpiTheDialogAndItsCaptionsAreTwiceAsLarge) {
  TempDir dir;
  const std::string exe = InstallMavu(dir.path());
  std::map<int, std::map<std::string, int>> ink;  // times -> control -> ink height
  for (const int times : {1, 2}) {
    Xvfb x("1920x1080x24");
    x.SetResources("Xft.dpi:\t" + std::to_string(96 * times) + "\n");
    auto p = x.Start({exe, "/c"});
    const Window w = x.WaitForClass("TfrSetOp");
    ASSERT_NE(w, 0u) << p->Output();
    const auto g = x.GeometryOf(w);
    EXPECT_EQ(std::make_pair(g.width, g.height), std::make_pair(783 * times, 376 * times));
    ASSERT_TRUE(WaitUntil([&] { return x.Capture().Pixel(g.x + 3, g.y + g.height - 3) != kBlack; }));
    const Bitmap screen = x.Capture();
    const auto rects = ScreenRects(k_frmSetOp_layout, g.x, g.y, times);
    for (const char* name : {"Label1", "Label2", "Label4", "btOk", "btVer"}) {
      // Off the dark edges of the bevels, the scroll box below the labels
      // and the buttons' frames.
      auto r = rects.at(name);
      const int inset = 3 * times, top_inset = name[0] == 'b' ? inset : 0;
      r = {r.x + inset, r.y + top_inset, r.width - 2 * inset, r.height - top_inset - inset};
      ink[times][name] = InkHeight(screen, r);
      EXPECT_GE(DistinctDarkRows(screen, r), 5) << name << " x" << times;
    }
  }
  for (const auto& [name, height] : ink[1]) {
    EXPECT_GT(height, 6) << name;
    EXPECT_NEAR(ink[2][name], 2 * height, 2) << name;
  }
}

TEST_F(SettingsDialogTest, AboutBoxShowsTheProductLineAndClosesWithOk) {
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  Click(w, "btVer");
  const Window about = x.WaitForClass("TfrVer");
  ASSERT_NE(about, 0u) << p->Output();
  const auto g = x.GeometryOf(about);
  EXPECT_EQ(std::tie(g.x, g.y, g.width, g.height),
            std::make_tuple((1024 - 451) / 2, (768 - 150) / 2, 451, 150));
  const auto states = x.AtomProperty(about, "_NET_WM_STATE");
  EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
  const auto rects = ScreenRects(k_frmVer_layout, g.x, g.y);
  EXPECT_GE(DistinctDarkRows(CaptureDrawn(about), rects.at("lb_ver")), 5);
  Click(about, "bt_OK", k_frmVer_layout);
  EXPECT_TRUE(WaitUntil([&] { return !x.HasClass("TfrVer"); }));
  ASSERT_TRUE(x.WaitUntilHandled(w)) << "the settings dialog stays\n" << p->Output();
  EXPECT_TRUE(p->Running());
}

TEST_F(SettingsDialogTest, HelpWithoutItsFileSaysSoInAMessageBox) {
  std::unique_ptr<Process> p;
  const Window w = Open(p);
  Click(w, "Button3");
  const Window box = x.WaitForClass("Mavu32Message");
  ASSERT_NE(box, 0u) << p->Output();
  const auto states = x.AtomProperty(box, "_NET_WM_STATE");
  EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
  x.Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitUntil([&] { return !x.HasClass("Mavu32Message"); }));
  ASSERT_TRUE(x.WaitUntilHandled(w)) << "the settings dialog stays\n" << p->Output();
  EXPECT_TRUE(p->Running());
}

// A help file for which the desktop knows no program: xdg-open fails (after
// looking for a .desktop handler, then for a browser) and the user is told
// so, while the dialog carries on.
TEST_F(SettingsDialogTest, HelpFileWithoutAViewerSaysWhyInAMessageBox) {
  test::WriteFile(dir.File("mavu32.hlp"), "help");
  const std::string empty = dir.File("nothing");
  std::filesystem::create_directory(empty);
  std::unique_ptr<Process> p;
  const Window w = Open(p, {{"XDG_DATA_HOME", empty},
                            {"XDG_DATA_DIRS", empty},
                            {"XDG_CONFIG_HOME", empty},
                            {"XDG_CONFIG_DIRS", empty},
                            {"BROWSER", "mavu32-no-such-browser"}});
  Click(w, "Button3");
  const Window box = x.WaitForClass("Mavu32Message", 15s);
  ASSERT_NE(box, 0u) << p->Output();
  x.Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitUntil([&] { return !x.HasClass("Mavu32Message"); }));
  ASSERT_TRUE(x.WaitUntilHandled(w)) << "the settings dialog stays\n" << p->Output();
  EXPECT_TRUE(p->Running());
}

// The help page asks for Japanese fonts before the browser's sans-serif, and
// each font it names is one fontconfig finds on the machine as that family.
TEST(HelpPage, NamesInstalledJapaneseFontsBeforeSansSerif) {
  const std::string page = test::ReadFile(MAVU_RESOURCES "/mavu32_help.html");
  const auto at = page.find("font-family:");
  ASSERT_NE(at, std::string::npos);
  std::stringstream list(page.substr(at + 12, page.find(';', at) - at - 12));
  std::vector<std::string> fonts;
  for (std::string font; std::getline(list, font, ',');) {
    font.erase(0, font.find_first_not_of(" \n\""));
    font.erase(font.find_last_not_of(" \n\"") + 1);
    fonts.push_back(font);
  }
  ASSERT_GE(fonts.size(), 3u);
  EXPECT_EQ(fonts.back(), "sans-serif");
  fonts.pop_back();
  for (const std::string& font : fonts) {
    SCOPED_TRACE(font);
    std::unique_ptr<FILE, int (*)(FILE*)> match(
        popen(("fc-match -f '%{family}' '" + font + "'").c_str(), "r"), pclose);
    ASSERT_TRUE(match);
    char families[256] = {};
    const std::size_t n = fread(families, 1, sizeof families - 1, match.get());
    EXPECT_NE(std::string(families, n).find(font), std::string::npos) << families;
  }
}

}  // namespace
}  // namespace mavu::e2e
