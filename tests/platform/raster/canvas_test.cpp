// A frame as a value, from the canvas that sprites draw on to the headless
// surface that shows it as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/canvas.h"
#include "platform/raster/headless_surface.h"
#include "support/picture_support.h"

namespace mavu {
namespace {

using test::RawPixels;

// A w x h picture of one colour.
Bitmap Solid(int w, int h, Color c) {
  return test::MakeBitmap(PixelFormat::k32Bit, w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), c));
}

TEST(Canvas, KeepsTheDrawsThatShowAndTheAreasThatChanged) {
  const Bitmap red = Solid(4, 4, 0xFF0000);
  Canvas canvas;
  canvas.Reset({20, 10}, PixelFormat::k32Bit);
  EXPECT_TRUE(canvas.LastFrame().draws.empty()) << "black";
  const SpriteDraw inside{{2, 2, 4, 4}, nullptr, &red}, edge{{18, 8, 4, 4}, nullptr, &red};
  canvas.Draw(inside);
  canvas.Draw({{30, 0, 4, 4}, nullptr, &red});   // off the screen: left out
  canvas.Draw({{2, 2, 4, 4}, nullptr, nullptr});  // no picture: left out
  canvas.Draw(edge);
  const Frame first = canvas.EndFrame();
  EXPECT_EQ(first.size, (Size{20, 10}));
  ASSERT_EQ(first.draws.size(), 2u);
  EXPECT_EQ(first.draws[0].dest.x, 2);
  EXPECT_EQ(first.draws[1].dest.x, 18);
  ASSERT_EQ(first.changed.size(), 1u) << "the first frame changes everything";
  EXPECT_EQ(first.changed[0].Width(), 20);

  // The next frame starts black; it changes where the last one drew and where it draws.
  canvas.Draw(inside);
  const Frame second = canvas.EndFrame();
  ASSERT_EQ(second.draws.size(), 1u);
  ASSERT_EQ(second.changed.size(), 2u);
  EXPECT_EQ(canvas.LastFrame().draws.size(), 1u);
  ASSERT_EQ(canvas.LastFrame().changed.size(), 1u) << "the last frame, to be shown whole";
  EXPECT_EQ(canvas.LastFrame().changed[0].Height(), 10);

  // More draws than a frame holds: the rest are left out.
  for (std::size_t i = 0; i < Frame::kMaxDraws + 2; ++i) canvas.Draw(inside);
  EXPECT_EQ(canvas.EndFrame().draws.size(), Frame::kMaxDraws);

  canvas.Reset({8, 6}, PixelFormat::k8Bit);
  EXPECT_TRUE(canvas.LastFrame().draws.empty());
  const Frame anew = canvas.EndFrame();
  EXPECT_EQ(anew.format, PixelFormat::k8Bit);
  ASSERT_EQ(anew.changed.size(), 1u);
  EXPECT_EQ(anew.changed[0].Width(), 8);
}

// The headless surface draws a frame's changed areas only, from its draws,
// and the whole of a frame of another size or format.
TEST(HeadlessSurface, DrawsTheChangedAreasOfEachFrame) {
  const Bitmap red = Solid(30, 30, 0xFF0000);
  HeadlessSurface surface;
  Frame frame{{6, 2}, PixelFormat::k32Bit, {}, {}};
  surface.Present(WholeFrame(frame));
  EXPECT_EQ(RawPixels(surface.Screen()), std::vector<std::uint32_t>(12, kBlack));

  frame.draws.Add({{-5, -5, 30, 30}, nullptr, &red});
  frame.changed.Add({0, 0, 2, 2});
  frame.changed.Add({4, 1, 6, 2});
  surface.Present(frame);
  const std::uint32_t r = 0xFF0000, b = kBlack;
  EXPECT_EQ(RawPixels(surface.Screen()), (std::vector<std::uint32_t>{r, r, b, b, b, b, r, r, b, b, r, r}));

  // Another format: made anew and drawn whole.
  frame.format = PixelFormat::k8Bit;
  surface.Present(frame);
  EXPECT_EQ(surface.Screen().Format(), PixelFormat::k8Bit);
  EXPECT_EQ(RawPixels(surface.Screen()), std::vector<std::uint32_t>(12, RawValueOf(PixelFormat::k8Bit, r)));
}

}  // namespace
}  // namespace mavu
