// The exact random draws each kind takes on its first frame, and what every
// kind hands to the drawing call.
#include <gtest/gtest.h>

#include <limits>

#include "motion_fixture.h"
#include "platform/runtime/random.h"

namespace mavu::test {
namespace {

struct FirstFrame {
  int kind;
  int sp;
  std::vector<double> script;
  const char* draws;
  std::int32_t x, y;
};

// The scripted values are chosen so that any two draws taken in another
// order give another position: the fast step 0.5, 0.9 is 7 * 4 = 28 but
// 12 * 2 = 24 swapped; the wobble parity 0.35 (odd) with amount 0.9 adds 4,
// swapped it adds 1; parity 0.2 (even) subtracts.
const FirstFrame kFirstFrames[] = {
    {0, 0, {200, .55, .35, .9}, "I480 R R R", -95, 204},
    {0, 1, {200, .5, .9, .35, .7, .45}, "I480 R R R R R", -72, 206},
    {1, 0, {200, .55, .2, .9}, "I480 R R R", 635, 196},
    {1, 1, {200, .5, .9, .2, .7, .45}, "I480 R R R R R", 612, 194},
    {2, 0, {200, .55}, "I480 R", -95, 200},
    {2, 1, {200, .5, .9}, "I480 R R", -72, 200},
    {3, 0, {200, .55}, "I480 R", 635, 200},
    {3, 1, {200, .5, .9}, "I480 R R", 612, 200},
    {4, 0, {300, .55, .35, .9}, "I640 R R R", 304, 475},
    {4, 1, {300, .5, .9, .35, .7, .45}, "I640 R R R R R", 306, 452},
    {5, 0, {300, .55, .2, .9}, "I640 R R R", 296, -45},
    {5, 1, {300, .5, .9, .2, .7, .45}, "I640 R R R R R", 294, -22},
    {6, 0, {300, .55}, "I640 R", 300, 475},
    {6, 1, {300, .5, .9}, "I640 R R", 300, 452},
    {7, 0, {300, .55}, "I640 R", 300, -45},
    {7, 1, {300, .5, .9}, "I640 R R", 300, -22},
    {8, 0, {600, 479}, "I640 I480", 540, 430},
    {8, 1, {600, 479}, "I640 I480", 540, 430},
    {9, 0, {300, 200}, "I640 I480", 300, 200},
    {9, 1, {300, 200}, "I640 I480", 300, 200},
};

TEST_F(MotionTest, FirstFrameTakesExactlyItsDrawsInOrder) {
  for (const FirstFrame& row : kFirstFrames) {
    SCOPED_TRACE(testing::Message() << "kind " << row.kind << " sp " << row.sp);
    TmavuMv sprite;
    sprite.MvType = static_cast<std::uint8_t>(row.kind);
    sprite.Sp = static_cast<std::uint8_t>(row.sp);
    sprite.Image->SetSize(100, 50);
    sprite.Target = &surface_;
    sprite.ScreenW = 640;
    sprite.ScreenH = 480;
    sprite.Scale = 0.75;
    const std::size_t before = Calls().size();
    const ScriptedRandom& random = Script(row.script);
    MoveStep(sprite);
    EXPECT_EQ(random.Log(), row.draws);
    ASSERT_EQ(Calls().size(), before + 1);
    EXPECT_EQ(Calls().back().x, row.x);
    EXPECT_EQ(Calls().back().y, row.y);
    EXPECT_EQ(Calls().back().scale, row.kind == 9 ? 0.04 : 0.75);
    EXPECT_EQ(sprite.X, row.x);
    EXPECT_EQ(sprite.Y, row.y);
  }
}

TEST_F(MotionTest, DrawsWithTheSpritesOwnFields) {
  for (int kind = 0; kind <= 9; ++kind) {
    TmavuMv& s = MakeSprite(kind, 0);
    s.Kasa = 0;
    s.X = s.Y = NotPlaced;
    s.StampTime = s.ZoomScale = -1.0;
    const std::size_t before = Calls().size();
    MoveStep(s);
    ASSERT_EQ(Calls().size(), before + 1) << kind;
    const DrawCall& c = Calls().back();
    EXPECT_EQ(c.kasa, 0) << kind;
    EXPECT_EQ(c.mask, s.Mask.get()) << kind;
    EXPECT_EQ(c.image, s.Image.get()) << kind;
    EXPECT_EQ(c.target, &surface_) << kind;
  }
}

TEST_F(MotionTest, NoTargetMeansNoDrawing) {
  for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 200}) {
    TmavuMv& s = MakeSprite(kind, 1);
    s.Target = nullptr;
    MoveStep(s);
  }
  EXPECT_TRUE(Calls().empty());
}

// Kinds beyond 9 move as kind 0, frame for frame and draw for draw.
TEST_F(MotionTest, UnknownKindsMoveAsKindZero) {
  auto run = [&](int kind) {
    ResetRandom();
    TmavuMv s;
    s.MvType = static_cast<std::uint8_t>(kind);
    s.Sp = 1;
    s.Image->SetSize(100, 50);
    s.Target = &surface_;
    s.ScreenW = 640;
    s.ScreenH = 480;
    std::vector<std::pair<int, int>> path;
    const std::size_t first = Calls().size();
    for (int frame = 0; frame < 300; ++frame) MoveStep(s);
    for (std::size_t i = first; i < Calls().size(); ++i)
      path.emplace_back(Calls()[i].x, Calls()[i].y);
    return std::make_pair(path, ProcessRandom().State());
  };
  const auto kind0 = run(0);
  ASSERT_EQ(kind0.first.size(), 300u);
  for (int kind : {10, 200, 255}) EXPECT_EQ(run(kind), kind0) << kind;
}

// A surface of no or negative size still takes every draw, with a draw
// below 0 yielding 0, and positions saturate instead of overflowing.
TEST_F(MotionTest, OddSurfaceSizesStayDefined) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  {
    TmavuMv& s = MakeSprite(2, 0);
    s.ScreenW = -5;
    s.ScreenH = -7;
    const ScriptedRandom& random = Script({0, 0.0, 0.0});
    MoveStep(s);
    EXPECT_EQ(random.Log(), "I0 R R");  // start, step, re-entry below the surface
    EXPECT_EQ(s.X, -100);
    EXPECT_EQ(s.Y, 1);
  }
  {
    TmavuMv& s = MakeSprite(2, 0);
    s.ScreenW = kMax;
    s.X = kMax - 3;
    s.Y = 10;
    Script({kMaxReal});
    MoveStep(s);
    EXPECT_EQ(s.X, kMax);
  }
  const std::int32_t sizes[][2] = {{0, 0}, {-640, -480}, {kMax, kMax}, {kMin, kMin}, {kMax, kMin}};
  for (const auto& size : sizes) {
    for (int kind = 0; kind <= 9; ++kind) {
      ResetRandom();
      TmavuMv& s = MakeSprite(kind, 1);
      s.ScreenW = size[0];
      s.ScreenH = size[1];
      s.X = s.Y = kind % 2 ? kMax : kMin;
      s.StampTime = s.ZoomScale = -1.0;
      const std::size_t before = Calls().size();
      for (int frame = 0; frame < 200; ++frame) MoveStep(s);
      EXPECT_GT(Calls().size(), before) << kind;
    }
  }
}

}  // namespace
}  // namespace mavu::test
