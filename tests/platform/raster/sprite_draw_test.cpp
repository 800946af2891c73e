// A piece of a frame drawn from its draws is the frame there, whatever the
// memory held before: black, then the pictures in order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/raster/sprite_draw.h"
#include "support/picture_support.h"

namespace mavu {
namespace {

using test::RawPixels;

Bitmap Noise(int w, int h, std::mt19937& rng) { return test::RandomBitmap(PixelFormat::k32Bit, w, h, rng); }

TEST(DrawFramePiece, IsTheFrameThereWhateverTheMemoryHeld) {
  std::mt19937 rng(11);
  // The second bitmap never gets a size, so the draw that uses it has a picture with nothing in
  // it.
  const Bitmap picture = Noise(9, 7, rng), empty;
  Bitmap mask(PixelFormat::k1Bit);
  mask.SetSize(9, 7);
  // Clears every mask pixel whose x + y is a multiple of 3, such as (0,0) and (2,1), so the masked
  // draw mixes set and clear pixels along each row.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) mask.SetRawPixel(x, y, (x + y) % 3 != 0);
  const SpriteDraw opaque{{4, 3, 9, 7}, nullptr, &picture}, large{{-2, -2, 30, 20}, nullptr, &picture},
      masked{{6, 5, 18, 14}, &mask, &picture}, nothing{{0, 0, 20, 20}, nullptr, &empty};
  const struct {
    const char* name;
    std::vector<SpriteDraw> draws;
  } cases[] = {
      {"none", {}},
      {"opaque inside", {opaque}},
      {"opaque over the whole piece", {large}},
      {"masked over opaque", {opaque, masked}},
      {"opaque over masked", {masked, opaque}},
      {"an opaque draw without a picture", {nothing, masked}},
  };
  const Rect frame{0, 0, 24, 16};
  for (const Rect area : {frame, Rect{5, 4, 11, 9}, Rect{0, 6, 24, 16}}) {
    for (const auto& c : cases) {
      // The reference applies the complete list to a full frame in order and is cut down to the
      // area only when compared, so any error in clipping or offset shows up as a difference.
      Bitmap expected;
      expected.SetSize(frame.Width(), frame.Height());
      for (const SpriteDraw& d : c.draws) ApplyDraw(expected, d);
      // Noise stands in for old memory: a pixel that DrawFramePiece fails to write keeps a random
      // value and breaks the comparison, even with no draws.
      Bitmap piece = Noise(area.Width(), area.Height(), rng);
      DrawFramePiece(c.draws, area, piece);
      EXPECT_EQ(RawPixels(piece), RawPixels(expected.View(area))) << c.name << " in " << area.left << "," << area.top;
    }
  }
}

}  // namespace
}  // namespace mavu
