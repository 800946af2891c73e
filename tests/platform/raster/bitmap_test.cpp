#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/bitmap.h"

namespace mavu {
namespace {

// A surface can let go of its pixels and keep its size (its frames are then
// drawn from their draws); a view writes into memory it does not own; a
// resize always returns a bitmap to memory of its own, and a moved-from
// bitmap is empty.
TEST(Bitmap, DroppedPixelsKeepTheSizeAndAViewDrawsIntoItsMemory) {
  Bitmap b;
  b.SetSize(3, 2);
  b.DropPixels();
  EXPECT_EQ(b.Bits(), nullptr);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  b.FillRect({0, 0, 3, 2}, kBlack);  // nothing to fill
  b.SetPixelFormat(PixelFormat::k8Bit);
  EXPECT_EQ(b.Format(), PixelFormat::k8Bit);
  EXPECT_EQ(b.Stride(), 3u);
  EXPECT_EQ(b.Bits(), nullptr);
  b.SetSize(4, 4);
  ASSERT_NE(b.Bits(), nullptr);
  EXPECT_EQ(b.RawPixel(3, 3), 0u);

  // Rows of a view are Stride() bytes apart in the memory it was given.
  std::vector<std::uint8_t> memory(3 * 2 * 4, 0xAA);
  Bitmap view;
  view.Wrap(memory.data(), 3, 2);
  EXPECT_EQ(view.Bits(), memory.data());
  view.FillRect({1, 1, 2, 2}, 0x123456);
  EXPECT_EQ(memory[16], 0x56);
  EXPECT_EQ(memory[18], 0x12);
  EXPECT_EQ(memory[12], 0xAA);  // the rest as it was
  view.SetSize(2, 2);
  EXPECT_NE(view.Bits(), memory.data());
  EXPECT_EQ(memory[0], 0xAA);

  Bitmap moved = std::move(b);
  EXPECT_EQ(moved.Width(), 4);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.ByteSize(), 0u);
}

// A view of part of a larger image: its rows lie the image's stride apart,
// and clearing whole rows of the view (as a frame's piece starts black)
// leaves the image's pixels beside it alone.
TEST(BitmapTest, ViewOfPartOfALargerImage) {
  std::vector<std::uint32_t> image(4 * 3, 0xABCDEF);
  Bitmap view;
  view.Wrap(reinterpret_cast<std::uint8_t*>(&image[5]), 2, 2, 4 * 4);
  EXPECT_EQ(view.Stride(), 16u);
  view.FillRect({0, 0, 2, 2}, kBlack);
  view.SetRawPixel(1, 1, 0x123456);
  const std::vector<std::uint32_t> expected = {0xABCDEF, 0xABCDEF, 0xABCDEF, 0xABCDEF,
                                               0xABCDEF, 0,        0,        0xABCDEF,
                                               0xABCDEF, 0,        0x123456, 0xABCDEF};
  EXPECT_EQ(image, expected);
  // A stride shorter than a row is taken as a row.
  view.Wrap(reinterpret_cast<std::uint8_t*>(image.data()), 3, 1, 4);
  EXPECT_EQ(view.Stride(), 12u);
}

}  // namespace
}  // namespace mavu
