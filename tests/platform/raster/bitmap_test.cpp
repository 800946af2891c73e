#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/bitmap.h"

namespace mavu {
namespace {

// A view writes into memory it does not own, its rows as far apart as it
// is told; a view of an area is the bitmap's own pixels there; a resize
// always returns a bitmap to memory of its own, and a moved-from bitmap is
// empty.
TEST(Bitmap, ViewsDrawIntoMemoryTheyDoNotOwn) {
  // Two rows of 3 pixels, 16 bytes apart.
  std::vector<std::uint8_t> memory(16 + 3 * 4, 0xAA);
  Bitmap view;
  view.Wrap(memory.data(), 3, 2, 16);
  EXPECT_EQ(view.Bits(), memory.data());
  EXPECT_EQ(view.Stride(), 16u);
  view.FillRect({1, 1, 2, 2}, 0x123456);
  EXPECT_EQ(memory[20], 0x56);
  EXPECT_EQ(memory[22], 0x12);
  EXPECT_EQ(memory[16], 0xAA);  // the rest as it was
  EXPECT_EQ(memory[12], 0xAA);  // between the rows
  view.SetSize(2, 2);
  EXPECT_NE(view.Bits(), memory.data());
  EXPECT_EQ(memory[0], 0xAA);

  for (const PixelFormat format : {PixelFormat::k32Bit, PixelFormat::k8Bit}) {
    Bitmap b(format);
    b.SetSize(10, 6);
    Bitmap area = b.View({3, 2, 7, 5});
    EXPECT_EQ(area.Width(), 4);
    EXPECT_EQ(area.Height(), 3);
    EXPECT_EQ(area.Format(), format);
    // Each colour over the other: black whole rows of a view are no block of memory.
    for (const Color c : {kWhite, kBlack}) {
      const Color other = c == kWhite ? kBlack : kWhite;
      b.FillRect({0, 0, 10, 6}, other);
      area.FillRect({0, 0, 4, 3}, c);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
          ASSERT_EQ(b.Pixel(x, y), x >= 3 && x < 7 && y >= 2 && y < 5 ? c : other) << x << "," << y;
    }
  }

  Bitmap b;
  b.SetSize(4, 4);
  Bitmap moved = std::move(b);
  EXPECT_EQ(moved.Width(), 4);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.ByteSize(), 0u);
}

}  // namespace
}  // namespace mavu
