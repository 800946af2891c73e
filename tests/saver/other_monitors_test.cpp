// The saver on several monitors, run headless: the primary monitor shows
// exactly what a saver on that one monitor shows, and every other monitor an
// animation of its own from the same pictures.
#include <gtest/gtest.h>

#include <algorithm>

#include "settings/state.h"
#include "platform/runtime/process_state.h"
#include "platform/runtime/random.h"
#include "saver/frm_mavu.h"
#include "support/clean_state.h"
#include "support/headless_screens.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

// A w x h picture of one colour with a pure-white frame (transparent when masked).
std::string Framed(int w, int h, Color colour) {
  std::vector<Color> px(static_cast<std::size_t>(w * h), colour);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) px[static_cast<std::size_t>(y * w + x)] = kWhite;
  return test::Bmp24(w, h, px);
}

std::vector<std::uint32_t> Pixels(const Bitmap& b) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.RawPixel(x, y));
  return out;
}

class OtherMonitorsTest : public test::CleanState {
 protected:
  test::TempDir dir;
  void SetUp() override {
    // Every travel kind, fast and normal, masked and opaque, and the zoom,
    // which keep drawing random numbers every frame.
    std::string ini = "[WAV]\nAriNasi=0\n";
    const struct { int kind, sp, kasa; } rows[] = {{0, 1, 1}, {3, 0, 0}, {4, 1, 1}, {9, 0, 1}, {7, 0, 1}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const std::string file = dir.File("p" + std::to_string(i) + ".bmp");
      const Color colour = 0x203040 * static_cast<Color>(i + 1);
      test::WriteFile(file, Framed(40 + 10 * static_cast<int>(i), 30, colour));
      ini += "[BMP" + std::to_string(i + 1) + "]\nFname=" + file +
             "\nMvType=" + std::to_string(rows[i].kind) + "\nSp=" + std::to_string(rows[i].sp) +
             "\nKasa=" + std::to_string(rows[i].kasa) + "\n";
    }
    test::WriteFile(dir.File("mavu32.Ini"), ini);
    Restart();
  }
  void Restart() {
    ResetProcessState();
    OverrideExecutableFolder(dir.path());
  }
  // The screens after each of `count` frames: frames[k][0] is the primary's.
  std::vector<std::vector<std::vector<std::uint32_t>>> Run(ScreenInfo screen, std::vector<Monitor> others,
                                                           int count) {
    Restart();
    TfrMavu form(screen, std::move(others));
    form.FormCreate();
    const auto windows = test::ShowHeadless(form);
    form.FormShow();
    std::vector<std::vector<std::vector<std::uint32_t>>> frames;
    for (int i = 0; i < count; ++i) {
      form.Timer1Timer();
      frames.emplace_back();
      for (const HeadlessSurface* window : windows) frames.back().push_back(Pixels(window->Screen()));
    }
    return frames;
  }
};

TEST_F(OtherMonitorsTest, PrimaryDrawsTheFramesOfASaverOnOneMonitor) {
  const ScreenInfo primary{320, 200, false};
  const auto alone = Run(primary, {}, 40);
  const auto with_two = Run(primary, {{320, 0, 200, 150, false}, {0, 200, 240, 100, false}}, 40);
  for (std::size_t k = 0; k < alone.size(); ++k) {
    ASSERT_EQ(with_two[k].size(), 3u);
    EXPECT_EQ(with_two[k][0], alone[k][0]) << "frame " << k + 1;
  }
  EXPECT_NE(alone.back()[0], Pixels([] { Bitmap b; b.SetSize(320, 200); return b; }()));
}

TEST_F(OtherMonitorsTest, AnotherMonitorRunsAsOneMonitorFromItsOwnStart) {
  // The second monitor's animation is that of a saver on a screen of its
  // size whose generator starts at the documented point.
  const auto both = Run({320, 200, false}, {{320, 0, 200, 150, false}}, 30);
  Restart();
  LcgRandom own(OtherMonitorRandomStart(1));
  SetRandomSource(&own);
  TfrMavu alone(ScreenInfo{200, 150, false});
  alone.FormCreate();
  const HeadlessSurface& window = *test::ShowHeadless(alone).front();
  alone.FormShow();
  for (std::size_t k = 0; k < both.size(); ++k) {
    alone.Timer1Timer();
    EXPECT_EQ(both[k][1], Pixels(window.Screen())) << "frame " << k + 1;
  }
  SetRandomSource(nullptr);
  EXPECT_NE(OtherMonitorRandomStart(1), OtherMonitorRandomStart(2));
  EXPECT_NE(OtherMonitorRandomStart(1), 0u);
}

TEST_F(OtherMonitorsTest, OtherMonitorsSharePicturesAndHaveScreensOfTheirSize) {
  TfrMavu form(ScreenInfo{320, 200, false}, {{320, 0, 400, 150, false}, {720, 0, 100, 80, false}});
  form.FormCreate();
  form.FormShow();
  ASSERT_EQ(form.Scenes().size(), 3u);
  for (auto& scene : form.Scenes()) {
    EXPECT_EQ(scene->canvas().Width(), scene->monitor().width);
    EXPECT_EQ(scene->canvas().Height(), scene->monitor().height);
    ASSERT_EQ(scene->sprites().size(), static_cast<std::size_t>(SpriteCount));
    for (int i = 0; i < SpriteCount; ++i) {
      const TmavuMv& original = *SpriteTable[static_cast<std::size_t>(i)];
      const TmavuMv& own = *scene->sprites()[static_cast<std::size_t>(i)];
      EXPECT_EQ(own.Image.get(), original.Image.get());  // the same bitmap, not a copy
      EXPECT_EQ(own.Mask.get(), original.Mask.get());
      EXPECT_GT(own.Image->Width(), 0);
      EXPECT_EQ(own.Target, &scene->canvas());
      EXPECT_EQ(own.ScreenW, scene->monitor().width);
      EXPECT_EQ(own.MvType, original.MvType);
      EXPECT_EQ(own.Sp, original.Sp);
      EXPECT_EQ(own.Kasa, original.Kasa);
      // The primary's scene draws from the process's source, every other from its own.
      EXPECT_EQ(own.Random == &SharedRandomSource(), scene == form.Scenes().front());
    }
  }
  // A screen under 320 pixels wide draws at its own base scale.
  EXPECT_DOUBLE_EQ(form.Scenes()[2]->sprites()[0]->Scale, 100 / 1024.0);
  EXPECT_DOUBLE_EQ(form.Scenes()[1]->sprites()[0]->Scale, 1.0);
}

}  // namespace
}  // namespace mavu
