// The stamp (kind 8) and the zoom (kind 9) on a 640 x 480 surface.
#include <gtest/gtest.h>

#include <cmath>

#include "motion_fixture.h"
#include "platform/runtime/clock.h"

namespace mavu::test {
namespace {

// A time of day, given in milliseconds since midnight.
double At(long ms) { return static_cast<double>(ms) / 86400000.0; }

class StampTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    SetTimeOfDaySource([this] { return now_; });
  }
  double now_ = At(43200000);  // noon
};

TEST_F(StampTest, PlacementIsPulledBackInsideTheSurface) {
  struct Row {
    int w, h;
    double draw_x, draw_y;
    std::int32_t x, y;
  } const rows[] = {
      {100, 50, 600, 479, 540, 430}, {100, 50, 539, 429, 539, 429},
      {100, 50, 540, 430, 540, 430}, {100, 50, 0, 0, 0, 0},
      {800, 50, 0, 0, -160, 0},      {800, 50, 639, 0, -160, 0},
      {640, 480, 0, 0, 0, 0},        {640, 480, 639, 479, 0, 0},
      {0, 0, 639, 479, 639, 479},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " at " << r.draw_x);
    TmavuMv& s = MakeSprite(8, 0, r.w, r.h);
    s.StampTime = -1.0;
    const ScriptedRandom& random = Script({r.draw_x, r.draw_y});
    MoveStep(s);
    EXPECT_EQ(random.Log(), "I640 I480");
    EXPECT_EQ(s.X, r.x);
    EXPECT_EQ(s.Y, r.y);
    EXPECT_EQ(s.StampTime, now_);
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().back().x, r.x);
    EXPECT_EQ(Calls().back().y, r.y);
  }
}

// Shown while no more than 20 seconds have passed, then one empty frame,
// then a new stamp elsewhere.
TEST_F(StampTest, StandsTwentySecondsThenMoves) {
  TmavuMv& s = MakeSprite(8, 1);
  const ScriptedRandom& random = Script({600, 100, 10, 20});
  MoveStep(s);
  now_ = At(43200000 + 19999);
  MoveStep(s);
  EXPECT_EQ(random.Log(), "I640 I480");
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[1].x, 540);
  EXPECT_EQ(Calls()[1].y, 100);

  now_ = At(43200000 + 20001);
  MoveStep(s);
  EXPECT_EQ(Calls().size(), 2u);
  EXPECT_EQ(s.StampTime, -1.0);

  MoveStep(s);
  EXPECT_EQ(random.Log(), "I640 I480 I640 I480");
  ASSERT_EQ(Calls().size(), 3u);
  EXPECT_EQ(Calls()[2].x, 10);
  EXPECT_EQ(Calls()[2].y, 20);
  EXPECT_EQ(s.StampTime, now_);
}

// Time is counted across midnight, so a late stamp still ends on time; a
// clock set back also ends the stamp instead of freezing it.
TEST_F(StampTest, EndsOnTimeAcrossMidnight) {
  struct Row {
    const char* what;
    long placed_ms, now_ms;
    bool shows;
  } const rows[] = {
      {"midday, 19.999 s", 43200000, 43219999, true},
      {"midday, 20.001 s", 43200000, 43220001, false},
      {"before midnight", 86390000, 86399999, true},
      {"15 s across midnight", 86390000, 5000, true},
      {"19.999 s across midnight", 86390000, 9999, true},
      {"20.001 s across midnight", 86390000, 10001, false},
      {"clock set back an hour", 43200000, 39600000, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TmavuMv& s = MakeSprite(8, 0);
    s.StampTime = At(r.placed_ms);
    s.X = 12;
    s.Y = 34;
    now_ = At(r.now_ms);
    const ScriptedRandom& random = Script({});
    const std::size_t before = Calls().size();
    MoveStep(s);
    EXPECT_EQ(random.Log(), "");
    EXPECT_EQ(Calls().size(), before + (r.shows ? 1 : 0));
    EXPECT_EQ(s.StampTime, r.shows ? At(r.placed_ms) : -1.0);
    EXPECT_EQ(s.X, 12);
    EXPECT_EQ(s.Y, 34);
  }
}

TEST_F(MotionTest, ZoomGrowsFromItsCornerThenStartsElsewhere) {
  TmavuMv& s = MakeSprite(9, 0);
  const ScriptedRandom& random = Script({300, 200, 17, 29});
  for (int k = 0; k < 22; ++k) {
    MoveStep(s);
    ASSERT_EQ(Calls().size(), static_cast<std::size_t>(k + 1));
    EXPECT_EQ(Calls().back().x, 300);
    EXPECT_EQ(Calls().back().y, 200);
    EXPECT_NEAR(Calls().back().scale, 0.04 * std::pow(1.2, k), 1e-12) << k;
  }
  EXPECT_NEAR(Calls().back().scale, 1.84, 0.001);
  EXPECT_EQ(random.Log(), "I640 I480");

  MoveStep(s);  // 23rd frame: past 2.0
  EXPECT_EQ(Calls().size(), 22u);
  EXPECT_EQ(s.ZoomScale, -1.0);

  MoveStep(s);  // 24th frame: a new zoom
  EXPECT_EQ(random.Log(), "I640 I480 I640 I480");
  ASSERT_EQ(Calls().size(), 23u);
  EXPECT_EQ(Calls().back().x, 17);
  EXPECT_EQ(Calls().back().y, 29);
  EXPECT_EQ(Calls().back().scale, 0.04);
}

// Start scale and number of drawn frames for small pictures, including ones
// that did not load: those start at 2.0, are drawn (as nothing) once and
// restart after one empty frame, taking the same two draws each time.
TEST_F(MotionTest, ZoomOfSmallAndMissingPictures) {
  struct Row {
    int w, h;
    double start;
    std::size_t drawn;
  } const rows[] = {
      {100, 50, 0.04, 22}, {50, 100, 0.04, 22}, {2, 2, 1.0, 4},
      {1, 1, 2.0, 1},      {0, 0, 2.0, 1},      {0, 50, 2.0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
    TmavuMv& s = MakeSprite(9, 0, r.w, r.h);
    s.ZoomScale = -1.0;
    const std::size_t before = Calls().size();
    const ScriptedRandom& random = Script({});
    MoveStep(s);
    ASSERT_EQ(Calls().size(), before + 1);
    EXPECT_EQ(Calls().back().scale, r.start);
    for (int frame = 0; frame < 30 && s.ZoomScale >= 0; ++frame) MoveStep(s);
    EXPECT_EQ(Calls().size(), before + r.drawn);
    EXPECT_EQ(random.Log(), "I640 I480");
    MoveStep(s);
    EXPECT_EQ(random.Log(), "I640 I480 I640 I480");
    EXPECT_EQ(Calls().back().scale, r.start);
  }
}

}  // namespace
}  // namespace mavu::test
