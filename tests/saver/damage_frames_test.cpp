// Frames that show only what they change must leave the screen exactly as
// drawing every frame whole does. Run headless: each monitor's window is a
// headless surface, which draws only the areas it is given from the frame's
// draws, and every draw is repeated on a black bitmap that stands for the
// frame drawn whole.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/raster/damage.h"
#include "platform/raster/headless_surface.h"
#include "platform/raster/sprite_draw.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/random.h"
#include "saver/frm_mavu.h"
#include "settings/state.h"
#include "sprites/draw_hook.h"
#include "sprites/nuki_gata.h"
#include "support/clean_state.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return false;
  const std::size_t row = BitmapBytes(a.Format(), a.Width(), 1);
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), row) != 0) return false;
  return true;
}

// A headless window that checks the areas it is given (inside the frame,
// none empty, none overlapping another) and counts their pixels.
class CountingWindow : public HeadlessSurface {
 public:
  std::int64_t pixels_put = 0;
  void Present(const Frame& frame) override {
    for (std::size_t i = 0; i < frame.changed.size(); ++i) {
      const Rect& r = frame.changed[i];
      EXPECT_FALSE(r.Empty());
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= frame.size.width && r.bottom <= frame.size.height);
      for (std::size_t j = 0; j < i; ++j) EXPECT_TRUE(Intersection(r, frame.changed[j]).Empty());
      pixels_put += std::int64_t{r.Width()} * r.Height();
    }
    HeadlessSurface::Present(frame);
  }
};

// Every draw also lands on the matching bitmap here, black before each frame.
std::map<const Canvas*, Bitmap>* g_whole = nullptr;

int DrawTwice(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
              const Bitmap* image, Canvas* target, double scale) {
  ApplyDraw((*g_whole)[target], SpriteDrawFor(kasa, x, y, mask, image, scale));
  return DrawSprite(kasa, x, y, mask, image, target, scale);
}

// A black bitmap of the canvas's size and format.
void MakeLike(const Canvas& canvas, Bitmap& b) {
  if (b.Format() != canvas.Format()) b = Bitmap(canvas.Format());
  b.SetSize(canvas.Width(), canvas.Height());
}

// A w x h disc of `colour` on pure white (transparent when masked).
std::string Disc(int w, int h, Color colour) {
  std::vector<Color> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(4 * (x - w / 2) * (x - w / 2) * h * h + 4 * (y - h / 2) * (y - h / 2) * w * w <
                           w * w * h * h
                       ? colour
                       : kWhite);
  return test::Bmp24(w, h, px);
}

struct Case {
  const char* name;
  ScreenInfo screen;
  std::vector<Monitor> others;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DamageFramesTest : public test::CleanState, public ::testing::WithParamInterface<Case> {
 protected:
  test::TempDir dir;
  void SetUp() override {
    // Every kind, fast and slow, masked and opaque; one picture wider than
    // the small screens, so it sticks out on both sides at once.
    const struct { int kind, sp, kasa, w, h; } rows[] = {
        {0, 1, 1, 40, 30}, {1, 1, 0, 30, 40}, {2, 1, 1, 50, 20}, {3, 0, 0, 24, 24},
        {4, 1, 1, 36, 28}, {5, 1, 0, 28, 36}, {6, 1, 1, 20, 50}, {7, 1, 1, 340, 20},
        {8, 0, 1, 60, 45}, {9, 0, 1, 32, 24}};
    std::string ini = "[WAV]\nAriNasi=0\n";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const std::string file = dir.File("p" + std::to_string(i) + ".bmp");
      test::WriteFile(file, Disc(rows[i].w, rows[i].h, 0x1F3A57 * static_cast<Color>(i + 1) & 0xFFFFFF));
      ini += "[BMP" + std::to_string(i + 1) + "]\nFname=" + file + "\nMvType=" +
             std::to_string(rows[i].kind) + "\nSp=" + std::to_string(rows[i].sp) +
             "\nKasa=" + std::to_string(rows[i].kasa) + "\n";
    }
    test::WriteFile(dir.File("mavu32.Ini"), ini);
    OverrideExecutableFolder(dir.path());
  }
  // The rest of the process state goes back with the test base.
  void TearDown() override { g_whole = nullptr; }
};

TEST_P(DamageFramesTest, ScreensMatchWholeFrames) {
  const Case& c = GetParam();
  // Ten seconds of saver time a frame from a minute before midnight: stamps
  // come and go every few frames, and one stands across midnight.
  int frame = 0;
  SetTimeOfDaySource([&frame] { return (86340.0 + 10.0 * frame) / 86400.0 - (frame >= 6 ? 1.0 : 0.0); });
  TfrMavu form(c.screen, c.others);
  form.FormCreate();
  ASSERT_EQ(SpriteCount, 10);
  std::vector<std::pair<Scene*, CountingWindow*>> shown;
  for (auto& scene : form.Scenes()) {
    auto window = std::make_unique<CountingWindow>();
    shown.emplace_back(scene.get(), window.get());
    scene->SetWindow(std::move(window));
  }
  form.FormShow();
  std::map<const Canvas*, Bitmap> whole;
  g_whole = &whole;
  SetDrawSpriteHook(&DrawTwice);
  // The windows show the black screens before the first frame.
  form.ShowFrames();

  constexpr int kFrames = 300;
  for (frame = 0; frame < kFrames; ++frame) {
    // A resize half-way: the screen is made anew and shown whole.
    if (frame == kFrames / 2) form.Scenes()[0]->Resized(c.screen.width - 17, c.screen.height + 9);
    for (auto& [scene, window] : shown) MakeLike(scene->canvas(), whole[&scene->canvas()]);
    form.Timer1Timer();
    for (auto& [scene, window] : shown)
      ASSERT_TRUE(SamePixels(window->Screen(), whole[&scene->canvas()])) << c.name << ": frame " << frame;
  }
  // The frames put much less than whole screens on the windows.
  for (auto& [scene, window] : shown) {
    const std::int64_t wholes = std::int64_t{kFrames} * scene->canvas().Width() * scene->canvas().Height();
    EXPECT_LT(window->pixels_put, wholes * 3 / 4) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DamageFramesTest,
    ::testing::Values(Case{"FullScale", ScreenInfo{320, 240, false}, {}},
                      Case{"SmallScaleAndAnotherMonitor", ScreenInfo{200, 150, false}, {{200, 0, 320, 200, false}}},
                      Case{"Palette", ScreenInfo{320, 240, true}, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace mavu
