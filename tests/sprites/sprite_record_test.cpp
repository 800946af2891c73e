/*
 * Checks a sprite record as constructed, then runs one MoveStep on fresh records that have no
 * target and expects those starting values to be still there.
 */
#include <gtest/gtest.h>

#include "platform/runtime/random.h"
#include "sprites/mavu_mv.h"

namespace mavu {
namespace {

TEST(SpriteRecord, NewSpriteHasItsInitialValues) {
  TmavuMv s;
  EXPECT_EQ(s.Fname, "");
  EXPECT_EQ(s.X, -999);
  EXPECT_EQ(s.Y, -999);
  EXPECT_EQ(s.Scale, 1.0);
  EXPECT_EQ(s.Kasa, 1);
  EXPECT_EQ(s.Sp, 0);
  EXPECT_EQ(s.MvType, 0);
  EXPECT_EQ(s.StampTime, -1.0);
  EXPECT_EQ(s.ZoomScale, -1.0);
  EXPECT_EQ(s.ScreenW, 0);
  EXPECT_EQ(s.ScreenH, 0);
  EXPECT_EQ(s.Target, nullptr);
  // ASSERT stops the test here on a null bitmap, since the size checks below dereference both
  // pointers.
  ASSERT_NE(s.Image, nullptr);
  ASSERT_NE(s.Mask, nullptr);
  EXPECT_EQ(s.Image->Width(), 0);
  EXPECT_EQ(s.Image->Height(), 0);
  EXPECT_EQ(s.Mask->Width(), 0);
  EXPECT_EQ(s.Mask->Height(), 0);
}

// Without a target no kind moves, draws or takes a random number.
TEST(SpriteRecord, GuardLeavesEverythingAloneWithoutTarget) {
  for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 200, 255}) {
    // Resetting for each kind makes the State() check below count only what this kind's step drew.
    ResetRandom();
    TmavuMv s;
    s.MvType = static_cast<std::uint8_t>(kind);
    s.Sp = 1;
    MoveStep(s);
    // A new sprite starts at -999, so this holds only while NotPlaced has that same value.
    EXPECT_EQ(s.X, NotPlaced) << kind;
    EXPECT_EQ(s.Y, NotPlaced) << kind;
    EXPECT_EQ(s.StampTime, -1.0) << kind;
    EXPECT_EQ(s.ZoomScale, -1.0) << kind;
    EXPECT_EQ(ProcessRandom().State(), 0u) << kind;
  }
}

}  // namespace
}  // namespace mavu
