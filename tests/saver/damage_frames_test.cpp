// Frames that clear and show only what they change must leave the surface and
// the screen exactly as clearing and showing everything does, and so must
// frames shown from their draws by a window that draws them on demand. Run
// headless: each window is a fake that copies (or draws) only the areas it is
// given into a screen of its own, and every draw is repeated on a black bitmap
// that stands for the frame drawn whole.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/runtime/clock.h"
#include "platform/runtime/random.h"
#include "saver/frm_mavu.h"
#include "settings/state.h"
#include "sprites/draw_hook.h"
#include "platform/raster/damage.h"
#include "platform/raster/sprite_draw.h"
#include "sprites/nuki_gata.h"
#include "support/clean_state.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

std::size_t RowBytes(const Bitmap& b, int left, int right) {
  return static_cast<std::size_t>(right - left) * (b.Format() == PixelFormat::k8Bit ? 1 : 4);
}

void CopyArea(const Bitmap& from, Bitmap& to, const Rect& r) {
  const std::size_t offset = RowBytes(from, 0, r.left);
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(to.Row(y) + offset, from.Row(y) + offset, RowBytes(from, r.left, r.right));
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), RowBytes(a, 0, a.Width())) != 0) return false;
  return true;
}

void MakeLike(const Bitmap& model, Bitmap& b) {
  if (b.Format() != model.Format()) b.SetPixelFormat(model.Format());
  b.SetSize(model.Width(), model.Height());
}

// A window that shows what it is given, and only that: copied from the
// frame's pixels, or drawn from its draws when it has none.
class ScreenCopy : public Surface {
 public:
  explicit ScreenCopy(bool on_demand) : on_demand_(on_demand) {}
  Bitmap screen;
  long whole_presents = 0;
  std::int64_t pixels_put = 0;

  void Show() override {}
  void Hide() override {}
  void Present(const Bitmap& frame) override {
    MakeLike(frame, screen);
    Put(frame, {0, 0, frame.Width(), frame.Height()});
    ++whole_presents;
  }
  void Present(const Bitmap& frame, std::span<const Rect> changed) override {
    ASSERT_EQ(screen.Width(), frame.Width());
    for (const Rect& r : changed) {
      ASSERT_FALSE(r.Empty());
      ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= frame.Width() && r.bottom <= frame.Height());
      Put(frame, r);
      pixels_put += std::int64_t{r.Width()} * r.Height();
    }
  }
  bool DrawsOnDemand(const Bitmap&) override { return on_demand_; }

 private:
  void Put(const Bitmap& frame, const Rect& r) {
    if (frame.Bits()) return CopyArea(frame, screen, r);
    ASSERT_TRUE(on_demand_ && frame.DamageLog());
    Bitmap piece(frame.Format());
    piece.SetSize(r.Width(), r.Height());
    DrawFramePiece(frame.DamageLog()->Shown(), r, piece);
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(screen.Row(y) + RowBytes(screen, 0, r.left), piece.Row(y - r.top),
                  RowBytes(screen, r.left, r.right));
  }
  bool on_demand_;
};

// Every draw also lands on the matching bitmap here, cleared black before each frame.
std::map<const Bitmap*, Bitmap>* g_whole = nullptr;

int DrawTwice(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
              const Bitmap* image, Bitmap* target, double scale) {
  Bitmap& whole = (*g_whole)[target];
  DrawSprite(kasa, x, y, mask, image, &whole, scale);
  return DrawSprite(kasa, x, y, mask, image, target, scale);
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
  bool on_demand;  // the windows draw the frames from their draws
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DamageFramesTest : public test::CleanState, public ::testing::WithParamInterface<Case> {
 protected:
  test::TempDir dir;
  void SetUp() override {
    // Every kind, fast and slow, masked and opaque; one picture wider than
    // the small surfaces, so it sticks out on both sides at once.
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

TEST_P(DamageFramesTest, ScreenAndSurfaceMatchWholeFrames) {
  const Case& c = GetParam();
  // Ten seconds of saver time a frame from a minute before midnight: stamps
  // come and go every few frames, and one stands across midnight.
  int frame = 0;
  SetTimeOfDaySource([&frame] { return (86340.0 + 10.0 * frame) / 86400.0 - (frame >= 6 ? 1.0 : 0.0); });
  TfrMavu form(c.screen, c.others);
  form.FormCreate();
  ASSERT_EQ(SpriteCount, 10);
  auto own = std::make_unique<ScreenCopy>(c.on_demand);
  ScreenCopy* screen = own.get();
  form.SetWindow(std::move(own));
  std::vector<ScreenCopy*> other_screens;
  for (auto& scene : form.OtherMonitors()) {
    auto copy = std::make_unique<ScreenCopy>(c.on_demand);
    other_screens.push_back(copy.get());
    scene->SetWindow(std::move(copy));
  }
  form.FormShow();
  std::map<const Bitmap*, Bitmap> whole;
  g_whole = &whole;
  SetDrawSpriteHook(&DrawTwice);
  // The windows show the black surfaces before the first frame.
  std::vector<std::pair<Bitmap*, ScreenCopy*>> shown{{&form.pic(), screen}};
  for (std::size_t i = 0; i < other_screens.size(); ++i)
    shown.emplace_back(&form.OtherMonitors()[i]->surface(), other_screens[i]);
  form.ShowFrames();

  constexpr int kFrames = 300;
  for (frame = 0; frame < kFrames; ++frame) {
    if (frame == kFrames / 2) {
      // A resize half-way: the surface is made anew and shown whole.
      form.SurfaceResized(c.screen.width - 17, c.screen.height + 9);
      ASSERT_EQ(screen->whole_presents, 2) << c.name;
    }
    for (auto& [surface, copy] : shown) MakeLike(*surface, whole[surface]);
    form.Timer1Timer();
    for (auto& [surface, copy] : shown) {
      // Drawn on demand, the surface holds no pixels at all.
      ASSERT_EQ(surface->Bits() == nullptr, c.on_demand) << c.name;
      if (!c.on_demand) {
        ASSERT_TRUE(SamePixels(*surface, whole[surface])) << c.name << ": surface, frame " << frame;
      }
      ASSERT_TRUE(SamePixels(copy->screen, whole[surface])) << c.name << ": screen, frame " << frame;
    }
  }
  // The frames put much less than whole surfaces on the screen.
  for (auto& [surface, copy] : shown) {
    const std::int64_t wholes = std::int64_t{kFrames} * surface->Width() * surface->Height();
    EXPECT_LT(copy->pixels_put, wholes * 3 / 4) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, DamageFramesTest,
    ::testing::Values(Case{"FullScale", ScreenInfo{320, 240, false}, {}, false},
                      Case{"SmallScaleAndAnotherMonitor", ScreenInfo{200, 150, false},
                           {{200, 0, 320, 200, false}}, false},
                      Case{"Palette", ScreenInfo{320, 240, true}, {}, false},
                      Case{"FullScaleOnDemand", ScreenInfo{320, 240, false}, {}, true},
                      Case{"SmallScaleAndAnotherMonitorOnDemand", ScreenInfo{200, 150, false},
                           {{200, 0, 320, 200, false}}, true},
                      Case{"PaletteOnDemand", ScreenInfo{320, 240, true}, {}, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace mavu
