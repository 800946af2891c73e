// The damage list: which areas of the screen a frame changes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/damage.h"

namespace mavu {
namespace {

// Ends a frame of the damage list and gives its changed areas.
std::vector<Rect> End(Damage& damage, Size size) {
  FixedList<Rect, Frame::kMaxChanged> changed;
  damage.EndFrame(size, changed);
  return {changed.begin(), changed.end()};
}

bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A damage list past its first frame, which changes everything.
Damage Warm(Size size) {
  Damage damage;
  End(damage, size);
  return damage;
}

TEST(Damage, FirstFrameAndMarkWholeChangeTheWholeScreen) {
  const Size size{100, 80};
  Damage damage;
  damage.Add({10, 10, 20, 20});
  auto changed = End(damage, size);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(Same(changed[0], {0, 0, 100, 80}));
  damage.MarkWhole();
  changed = End(damage, size);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(Same(changed[0], {0, 0, 100, 80}));
  EXPECT_TRUE(End(damage, size).empty()) << "nothing drawn before or now";
  Damage none;
  EXPECT_TRUE(End(none, {0, 0}).empty()) << "a screen of no size has nothing to change";
}

TEST(Damage, BoxesJoinWhenTheyOverlapOrNearlyFillTheirBox) {
  const Size size{400, 300};
  const struct {
    Rect last, now;
    std::vector<Rect> changed;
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
    Damage damage = Warm(size);
    damage.Add(row.last);
    End(damage, size);
    damage.Add(row.now);
    const auto changed = End(damage, size);
    ASSERT_EQ(changed.size(), row.changed.size()) << row.last.left;
    for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_TRUE(Same(changed[i], row.changed[i])) << i;
  }
}

TEST(Damage, MoreDrawsThanItHoldsChangeEverythingForTwoFrames) {
  const Size size{200, 100};
  Damage damage = Warm(size);
  for (int i = 0; i <= Damage::kCapacity; ++i) damage.Add({i * 10, 0, i * 10 + 2, 2});
  auto changed = End(damage, size);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(Same(changed[0], {0, 0, 200, 100}));
  // The area that did not fit is not known: the next frame changes all of it.
  damage.Add({0, 0, 2, 2});
  changed = End(damage, size);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(Same(changed[0], {0, 0, 200, 100}));
  changed = End(damage, size);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(Same(changed[0], {0, 0, 2, 2}));
}

}  // namespace
}  // namespace mavu
