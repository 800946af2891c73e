// The damage list: which areas a frame clears and shows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/damage.h"

namespace mavu {
namespace {

std::vector<Rect> Shown(Damage& damage, const Bitmap& surface) {
  const auto changed = damage.Changed(surface);
  return {changed.begin(), changed.end()};
}

bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A damage list past its first frame, which shows everything.
Damage Warm(const Bitmap& surface) {
  Damage damage;
  damage.Changed(surface);
  damage.EndFrame();
  return damage;
}

TEST(Damage, FirstFrameAndMarkWholeShowTheWholeSurface) {
  Bitmap surface;
  surface.SetSize(100, 80);
  Damage damage;
  damage.Add({10, 10, 20, 20});
  auto shown = Shown(damage, surface);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(Same(shown[0], {0, 0, 100, 80}));
  damage.EndFrame();
  damage.MarkWhole();
  shown = Shown(damage, surface);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(Same(shown[0], {0, 0, 100, 80}));
}

TEST(Damage, BoxesJoinWhenTheyOverlapOrNearlyFillTheirBox) {
  Bitmap surface;
  surface.SetSize(400, 300);
  const struct {
    Rect last, now;
    std::vector<Rect> shown;
  } rows[] = {
      // A sprite that moved a little: one box around both places.
      {{10, 10, 50, 40}, {14, 12, 54, 42}, {{10, 10, 54, 42}}},
      // Side by side: the box is no bigger than the two.
      {{10, 10, 50, 40}, {50, 10, 90, 40}, {{10, 10, 90, 40}}},
      // Far apart: two boxes.
      {{0, 0, 20, 20}, {300, 200, 320, 220}, {{0, 0, 20, 20}, {300, 200, 320, 220}}},
      // Nothing drawn now: the old place alone turns black.
      {{5, 6, 7, 8}, {}, {{5, 6, 7, 8}}},
  };
  for (const auto& row : rows) {
    Damage damage = Warm(surface);
    damage.Add(row.last);
    damage.Changed(surface);
    damage.EndFrame();
    damage.Add(row.now);
    const auto shown = Shown(damage, surface);
    ASSERT_EQ(shown.size(), row.shown.size()) << row.last.left;
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(Same(shown[i], row.shown[i])) << i;
  }
}

TEST(Damage, ClearDrawnBlackensLastFramesAreasOnly) {
  Bitmap surface;
  surface.SetSize(40, 30);
  Damage damage = Warm(surface);
  damage.Add({2, 3, 6, 7});
  damage.EndFrame();
  surface.FillRect({0, 0, 40, 30}, kWhite);
  damage.ClearDrawn(surface);
  EXPECT_EQ(surface.Pixel(2, 3), kBlack);
  EXPECT_EQ(surface.Pixel(5, 6), kBlack);
  EXPECT_EQ(surface.Pixel(6, 6), kWhite);
  EXPECT_EQ(surface.Pixel(5, 7), kWhite);
}

TEST(Damage, MoreDrawsThanItHoldsClearAndShowEverythingForTwoFrames) {
  Bitmap surface;
  surface.SetSize(200, 100);
  Damage damage = Warm(surface);
  for (int i = 0; i <= Damage::kCapacity; ++i) damage.Add({i * 10, 0, i * 10 + 2, 2});
  ASSERT_EQ(Shown(damage, surface).size(), 1u);
  damage.EndFrame();
  // The draw that did not fit is not known: the next frame clears all of it.
  surface.FillRect({0, 0, 200, 100}, kWhite);
  damage.ClearDrawn(surface);
  EXPECT_EQ(surface.Pixel(199, 99), kBlack);
  damage.Add({0, 0, 2, 2});
  auto shown = Shown(damage, surface);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(Same(shown[0], {0, 0, 200, 100}));
  damage.EndFrame();
  shown = Shown(damage, surface);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(Same(shown[0], {0, 0, 2, 2}));
}

}  // namespace
}  // namespace mavu
