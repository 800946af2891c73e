/*
 * Writes a small set of pictures and settings, runs the saver's form without a display to work out
 * what each monitor should show after each tick, and looks for those frames in a captured screen.
 * The settings must be in the folder before the frames are computed. A match counts only when one
 * tick fits every monitor at once, so monitors showing different ticks do not pass.
 */
#include "e2e/monitor_frames.h"

#include "settings/state.h"
#include "platform/runtime/process_state.h"
#include "saver/frm_mavu.h"
#include "support/headless_screens.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

// A w x h picture of one colour with a pure-white border (transparent when masked).
std::string Bordered(int w, int h, Color colour) {
  // The border is two pixels wide: a 100 x 50 picture keeps 96 x 46 pixels of its colour.
  std::vector<Color> px(static_cast<std::size_t>(w * h), colour);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) px[static_cast<std::size_t>(y * w + x)] = kWhite;
  return test::Bmp24(w, h, px);
}

// Copies pixel by pixel, so a stored frame stays as it was when later ticks draw on the same
// surface.
Bitmap CopyOf(const Bitmap& b) {
  Bitmap copy;
  copy.SetSize(b.Width(), b.Height());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) copy.SetRawPixel(x, y, b.Pixel(x, y));
  return copy;
}

}  // namespace

void WriteMonitorSettings(const std::string& folder) {
  // File names are appended directly, so the folder must end with a slash.
  test::WriteFile(folder + "red.bmp", Bordered(100, 50, 0xC02020));
  test::WriteFile(folder + "green.bmp", Bordered(60, 80, 0x20C020));
  test::WriteFile(folder + "blue.bmp", Bordered(120, 90, 0x2020C0));
  // Picture names are absolute: the saver's current folder is not this one.
  test::WriteFile(folder + "mavu32.Ini",
                  "[WAV]\nAriNasi=0\n"
                  "[BMP1]\nFname=" + folder + "red.bmp\nMvType=8\nKasa=1\n"
                  "[BMP2]\nFname=" + folder + "green.bmp\nMvType=2\nSp=1\nKasa=0\n"
                  "[BMP3]\nFname=" + folder + "blue.bmp\nMvType=9\nKasa=1\n");
}

std::vector<std::vector<Bitmap>> HeadlessFrames(const std::string& folder,
                                                const std::vector<Monitor>& monitors, int count) {
  ResetProcessState();
  OverrideExecutableFolder(folder);
  std::vector<std::vector<Bitmap>> frames;
  {
    // The list must not be empty; its first entry becomes the primary screen, the rest the other
    // monitors.
    const Monitor& primary = monitors.front();
    TfrMavu form(ScreenInfo{primary.width, primary.height, false, primary.x, primary.y},
                 std::vector<Monitor>(monitors.begin() + 1, monitors.end()));
    form.FormCreate();
    const auto windows = test::ShowHeadless(form);
    form.FormShow();
    for (int k = 0; k < count; ++k) {
      // The tick comes before the copy, so frames[0] is the picture after one tick, not the one at
      // FormShow.
      form.Timer1Timer();
      frames.emplace_back();
      for (const HeadlessSurface* window : windows) frames.back().push_back(CopyOf(window->Screen()));
    }
  }
  // The block above has already destroyed the form, so its destructor still ran with the
  // overridden folder in place.
  ResetProcessState();
  return frames;
}

bool ShowsAt(const Bitmap& screen, int x0, int y0, const Bitmap& expected) {
  if (x0 + expected.Width() > screen.Width() || y0 + expected.Height() > screen.Height()) return false;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      if (screen.Pixel(x0 + x, y0 + y) != expected.Pixel(x, y)) return false;
  return true;
}

int TickShown(const Bitmap& screen, const std::vector<Monitor>& monitors,
              const std::vector<std::vector<Bitmap>>& frames) {
  // When several ticks look alike, the lowest index is returned.
  for (std::size_t k = 0; k < frames.size(); ++k) {
    bool all = true;
    for (std::size_t m = 0; m < monitors.size() && all; ++m)
      all = ShowsAt(screen, monitors[m].x, monitors[m].y, frames[k][m]);
    if (all) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace mavu::e2e
