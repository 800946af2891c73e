// The ten motion kinds. Each routine moves its sprite by one frame and draws
// it once into the surface. Every random number comes from the sprite's
// source in a fixed order, so a run of the saver always shows the same dance; the
// helpers below are written so that C++'s unsequenced operands can never
// reorder two draws.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/runtime/clock.h"
#include "platform/runtime/random.h"
#include "sprites/draw_hook.h"
#include "sprites/mavu_mv.h"

namespace mavu {
namespace {

// How a travel kind crosses the surface. "Main" is the axis it travels
// along, "cross" the other one.
struct Direction {
  bool vertical;        // travels along Y (else along X)
  bool forward;         // toward growing coordinates
  bool late_wrap;       // goes on for one more picture length past the far edge
  bool cross_restarts;  // straying off sideways restarts the crossing from the start edge
};

constexpr Direction kLeftToRight{false, true, true, true};
constexpr Direction kRightToLeft{false, false, false, true};
constexpr Direction kBottomToTop{true, false, false, false};
constexpr Direction kTopToBottom{true, true, false, false};

// A stamp stands for 20 seconds; the clock counts in fractions of a day.
constexpr double kStampLife = 20.0 / 86400.0;
constexpr double kZoomGrowth = 1.2;
constexpr double kZoomLimit = 2.0;

// Positions are worked out in 64 bits and saturated on the way back, so
// absurd surface or picture sizes cannot overflow the 32-bit fields.
std::int32_t ToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Trunc(R * n) for one fresh real draw R.
int DrawTrunc(RandomSource& random, int n) { return static_cast<int>(random.Real() * n); }

// An integer draw below n. A surface of no size yields 0, but the draw is
// still taken, so the sequence of draws never depends on the sizes.
std::int32_t DrawBelow(RandomSource& random, std::int32_t n) {
  return static_cast<std::int32_t>(random.Int(n > 0 ? static_cast<std::uint32_t>(n) : 0u));
}

// Where a sprite comes back in when it has `room` pixels of play along the
// axis (surface minus picture): 1..room, and 1 when the picture just fits.
// For a picture larger than the surface the negative value truncates toward
// zero, so -100 gives -98..1.
std::int64_t ReEntry(RandomSource& random, std::int64_t room) {
  return static_cast<std::int64_t>(random.Real() * static_cast<double>(room) + 1.0);
}

// Pixels moved along the axis of travel: 0..52 fast, 0..9 normal.
int MainStep(RandomSource& random, bool fast) {
  if (!fast) return DrawTrunc(random, 10);
  const int count = DrawTrunc(random, 14);  // drawn before its multiplier
  return count * DrawTrunc(random, 5);
}

// Sideways drift of a drifting kind: the parity draw decides the sign and
// comes first, then the amount (0..16 fast, 0..4 normal).
int Wobble(RandomSource& random, bool fast) {
  const int parity = DrawTrunc(random, 10);
  int amount = DrawTrunc(random, 5);
  if (fast) amount *= DrawTrunc(random, 5);
  return parity % 2 != 0 ? amount : -amount;
}

void Draw(TmavuMv& s, double scale) {
  DrawSpriteHook()(s.Kasa, s.X, s.Y, s.Mask.get(), s.Image.get(), s.Target, scale);
}

// One frame of a travel kind: place, step, drift, wrap, re-enter, draw.
void Travel(TmavuMv& s, const Direction& d, bool drifting) {
  if (!s.Target) return;
  const std::int64_t main_screen = d.vertical ? s.ScreenH : s.ScreenW;
  const std::int64_t cross_screen = d.vertical ? s.ScreenW : s.ScreenH;
  const std::int64_t main_size = d.vertical ? s.Image->Height() : s.Image->Width();
  const std::int64_t cross_size = d.vertical ? s.Image->Width() : s.Image->Height();
  const std::int64_t start_edge = d.forward ? -main_size : main_screen;

  std::int64_t main = d.vertical ? s.Y : s.X;
  std::int64_t cross = d.vertical ? s.X : s.Y;
  RandomSource& random = *s.Random;
  if (s.X == NotPlaced) {
    main = start_edge;
    cross = DrawBelow(random, d.vertical ? s.ScreenW : s.ScreenH);
  }
  const bool fast = s.Sp == 1;
  const int step = MainStep(random, fast);
  main += d.forward ? step : -step;
  if (drifting) cross += Wobble(random, fast);

  const bool past_far_edge = d.forward
      ? main - (d.late_wrap ? main_size : 0) > main_screen
      : main + main_size < 0;
  if (past_far_edge) {
    main = start_edge;
    cross = ReEntry(random, cross_screen - cross_size);
  }
  if (cross + cross_size < 0 || cross > cross_screen) {
    if (d.cross_restarts) main = start_edge;
    cross = ReEntry(random, cross_screen - cross_size);
  }
  s.X = ToInt32(d.vertical ? cross : main);
  s.Y = ToInt32(d.vertical ? main : cross);
  Draw(s, s.Scale);
}

// How long ago `since` was, both as fractions of a day. A stamp placed just
// before midnight and checked just after it would otherwise see a negative
// time and stay for almost a day; counting across midnight ends it on time.
double DaysSince(double since, double now) {
  const double elapsed = now - since;
  return elapsed < 0 ? elapsed + 1.0 : elapsed;
}

// A random place along one axis, pulled back so that the picture does not
// stick out beyond the far edge (a picture larger than the surface sticks
// out before the near edge instead).
std::int32_t PlaceInside(RandomSource& random, std::int32_t screen, std::int64_t size) {
  const std::int64_t at = DrawBelow(random, screen);
  return ToInt32(at + size > screen ? screen - size : at);
}

// The scale at which the picture's shorter side is 2 pixels long. A picture
// that did not load has no side: it counts as 1 pixel, so such a sprite is
// "shown" (as nothing) for one frame at 2.0 and then starts again.
double ZoomStartScale(int width, int height) {
  return 2.0 / std::max(1, std::min(width, height));
}

}  // namespace

void TmavuMv::MoveFloatRight() { Travel(*this, kLeftToRight, true); }
void TmavuMv::MoveFloatLeft() { Travel(*this, kRightToLeft, true); }
void TmavuMv::MoveRight() { Travel(*this, kLeftToRight, false); }
void TmavuMv::MoveLeft() { Travel(*this, kRightToLeft, false); }
void TmavuMv::MoveFloatUp() { Travel(*this, kBottomToTop, true); }
void TmavuMv::MoveFloatDown() { Travel(*this, kTopToBottom, true); }
void TmavuMv::MoveUp() { Travel(*this, kBottomToTop, false); }
void TmavuMv::MoveDown() { Travel(*this, kTopToBottom, false); }

void TmavuMv::MoveStamp() {
  if (!Target) return;
  if (StampTime >= 0) {
    if (DaysSince(StampTime, TimeOfDay()) > kStampLife) {
      StampTime = -1.0;  // one empty frame; the next one places a new stamp
      return;
    }
  } else {
    StampTime = TimeOfDay();
    X = PlaceInside(*Random, ScreenW, Image->Width());
    Y = PlaceInside(*Random, ScreenH, Image->Height());
  }
  Draw(*this, Scale);
}

void TmavuMv::MoveZoom() {
  if (!Target) return;
  if (ZoomScale >= 0) {
    ZoomScale *= kZoomGrowth;
    if (ZoomScale > kZoomLimit) {
      ZoomScale = -1.0;  // one empty frame; the next one starts elsewhere
      return;
    }
  } else {
    X = DrawBelow(*Random, ScreenW);
    Y = DrawBelow(*Random, ScreenH);
    ZoomScale = ZoomStartScale(Image->Width(), Image->Height());
  }
  // The top-left corner stays put while the picture grows right and down.
  Draw(*this, ZoomScale);
}

}  // namespace mavu
