// Travel kinds on a 640 x 480 surface with a 100 x 50 picture: start edges,
// wrapping, straying off sideways, re-entry points and step sizes.
#include <gtest/gtest.h>

#include <algorithm>

#include "motion_fixture.h"
#include "platform/runtime/random.h"

namespace mavu::test {
namespace {

// One frame of a placed (or unplaced) sprite at normal speed with scripted draws.
struct FrameCase {
  const char* what;
  int kind;
  std::int32_t x0, y0;
  std::vector<double> script;
  const char* draws;
  std::int32_t x, y;
};

class TravelTest : public MotionTest {
 protected:
  void Check(const FrameCase& row, int w = 100, int h = 50) {
    SCOPED_TRACE(row.what);
    TmavuMv& s = MakeSprite(row.kind, 0, w, h);
    s.X = row.x0;
    s.Y = row.y0;
    const ScriptedRandom& random = Script(row.script);
    const std::size_t before = Calls().size();
    MoveStep(s);
    EXPECT_EQ(random.Log(), row.draws);
    EXPECT_EQ(s.X, row.x);
    EXPECT_EQ(s.Y, row.y);
    ASSERT_EQ(Calls().size(), before + 1);
    EXPECT_EQ(Calls().back().x, row.x);
    EXPECT_EQ(Calls().back().y, row.y);
  }
};

// A step draw of 0 shows the start position itself; a full step moves on
// from it in the same frame.
TEST_F(TravelTest, StartsAtItsStartEdge) {
  const FrameCase rows[] = {
      {"kind 2 from the left", 2, NotPlaced, 0, {0, 0.0}, "I480 R", -100, 0},
      {"kind 2 lowest start", 2, NotPlaced, 0, {479, 0.0}, "I480 R", -100, 479},
      {"kind 2 first step", 2, NotPlaced, 0, {7, kMaxReal}, "I480 R", -91, 7},
      {"kind 3 from the right", 3, NotPlaced, 0, {479, 0.0}, "I480 R", 640, 479},
      {"kind 6 from the bottom", 6, NotPlaced, 0, {639, 0.0}, "I640 R", 639, 480},
      {"kind 7 from the top", 7, NotPlaced, 0, {0, 0.0}, "I640 R", 0, -50},
      {"only X marks unplaced", 2, NotPlaced, 300, {7, 0.0}, "I480 R", -100, 7},
      {"Y of -999 is a place", 2, 10, NotPlaced, {0.0, .5}, "R R", -100, 216},
  };
  for (const FrameCase& row : rows) Check(row);
}

// Step 0.55 moves 5 pixels; re-entry 0.5 gives 216 across 430 and 271 across 540.
TEST_F(TravelTest, WrapsOnlyWhenWhollyPastTheFarEdge) {
  const FrameCase rows[] = {
      {"kind 2 at 740 goes on", 2, 735, 100, {.55}, "R", 740, 100},
      {"kind 2 past 740 wraps", 2, 736, 100, {.55, .5}, "R R", -100, 216},
      {"kind 3 at -100 goes on", 3, -95, 100, {.55}, "R", -100, 100},
      {"kind 3 past -100 wraps", 3, -96, 100, {.55, .5}, "R R", 640, 216},
      {"kind 6 at -50 goes on", 6, 300, -45, {.55}, "R", 300, -50},
      {"kind 6 past -50 wraps", 6, 300, -46, {.55, .5}, "R R", 271, 480},
      {"kind 7 at 480 goes on", 7, 300, 475, {.55}, "R", 300, 480},
      {"kind 7 past 480 wraps", 7, 300, 476, {.55, .5}, "R R", 271, -50},
      {"kind 0 wraps after its wobble", 0, 736, 100, {.55, .35, .9, .5}, "R R R R", -100, 216},
      {"kind 1 wraps", 1, -96, 100, {.55, .2, .9, .5}, "R R R R", 640, 216},
      {"kind 4 wraps", 4, 300, -46, {.55, .35, .9, .5}, "R R R R", 271, 480},
      {"kind 5 wraps", 5, 300, 476, {.55, .2, .9, .5}, "R R R R", 271, -50},
  };
  for (const FrameCase& row : rows) Check(row);
}

// Wobble 0.35, 0.9 adds 4 to the cross coordinate; 0.2, 0.9 subtracts 4.
TEST_F(TravelTest, StrayingOffSidewaysReEnters) {
  const FrameCase rows[] = {
      {"kind 0 at Y 480 goes on", 0, 300, 476, {.55, .35, .9}, "R R R", 305, 480},
      {"kind 0 below 480 restarts", 0, 300, 477, {.55, .35, .9, .5}, "R R R R", -100, 216},
      {"kind 0 at Y -50 goes on", 0, 300, -46, {.55, .2, .9}, "R R R", 305, -50},
      {"kind 0 above -50 restarts", 0, 300, -47, {.55, .2, .9, .5}, "R R R R", -100, 216},
      {"kind 1 restarts at the right", 1, 300, 477, {.55, .35, .9, .5}, "R R R R", 640, 216},
      {"kind 4 at X 640 goes on", 4, 636, 300, {.55, .35, .9}, "R R R", 640, 295},
      {"kind 4 right of 640 keeps Y", 4, 637, 300, {.55, .35, .9, .5}, "R R R R", 271, 295},
      {"kind 4 at X -100 goes on", 4, -96, 300, {.55, .2, .9}, "R R R", -100, 295},
      {"kind 4 left of -100 keeps Y", 4, -97, 300, {.55, .2, .9, .5}, "R R R R", 271, 295},
      {"kind 5 keeps Y", 5, 637, 100, {.55, .35, .9, .5}, "R R R R", 271, 105},
      {"straight kind 2 off below", 2, 100, 481, {.55, .5}, "R R", -100, 216},
      {"straight kind 6 off right", 6, 641, 300, {.55, .5}, "R R", 271, 295},
  };
  for (const FrameCase& row : rows) Check(row);
}

// Re-entry at the extremes of the real draw, for pictures that fit, that are
// exactly as tall as the surface and that are 100 pixels taller.
TEST_F(TravelTest, ReEntryPointsStayInRange) {
  struct Row {
    int kind, w, h;
    double draw;
    std::int32_t x, y;
  } const rows[] = {
      {2, 100, 50, 0.0, -100, 1},    {2, 100, 50, kMaxReal, -100, 430},
      {2, 100, 480, 0.0, -100, 1},   {2, 100, 480, kMaxReal, -100, 1},
      {2, 100, 580, 0.0, -100, 1},   {2, 100, 580, kMaxReal, -100, -98},
      {7, 100, 50, 0.0, 1, -50},     {7, 100, 50, kMaxReal, 540, -50},
      {7, 640, 50, kMaxReal, 1, -50}, {7, 740, 50, kMaxReal, -98, -50},
  };
  for (const Row& r : rows) {
    const FrameCase row{"re-entry", r.kind, r.kind == 2 ? 736 : 0, r.kind == 2 ? 0 : 476,
                        {.55, r.draw}, "R R", r.x, r.y};
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " " << r.w << "x" << r.h
                                    << " draw " << r.draw);
    Check(row, r.w, r.h);
  }
}

// Many frames with the real generator: steps cover exactly 0..52 fast and
// 0..9 normal, re-entries never land on 0, and no picture is ever drawn
// wholly off the surface across its direction.
TEST_F(TravelTest, RealDrawsKeepStepsAndReEntriesInRange) {
  for (int kind = 0; kind <= 7; ++kind) {
    for (int sp : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " sp " << sp);
      ResetRandom();
      TmavuMv& s = MakeSprite(kind, sp);
      s.X = s.Y = NotPlaced;
      const bool vertical = kind >= 4;
      const bool forward = kind == 0 || kind == 2 || kind == 5 || kind == 7;
      const int cross_max = vertical ? 640 : 480, cross_min = vertical ? -100 : -50;
      const int reentry_max = vertical ? 540 : 430;
      int min_step = 99, max_step = -1, wraps = 0;
      MoveStep(s);
      for (int frame = 0; frame < 20000; ++frame) {
        const std::int32_t main0 = vertical ? s.Y : s.X;
        MoveStep(s);
        const std::int32_t main = vertical ? s.Y : s.X;
        const std::int32_t cross = vertical ? s.X : s.Y;
        ASSERT_GE(cross, cross_min);
        ASSERT_LE(cross, cross_max);
        const int step = forward ? main - main0 : main0 - main;
        if (step < 0) {  // went back to the start edge
          ++wraps;
          ASSERT_GE(cross, 1);
          ASSERT_LE(cross, reentry_max);
          continue;
        }
        min_step = std::min(min_step, step);
        max_step = std::max(max_step, step);
      }
      EXPECT_GT(wraps, 0);
      EXPECT_EQ(min_step, 0);
      EXPECT_EQ(max_step, sp == 1 ? 52 : 9);
    }
  }
}

}  // namespace
}  // namespace mavu::test
