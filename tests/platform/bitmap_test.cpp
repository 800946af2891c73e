#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap.h"

namespace mavu {
namespace {

// A bitmap can keep its pixels in memory it does not own (the display's
// shared frame buffer) and take them back; a resize always returns it to
// memory of its own, and a moved-from bitmap is empty.
TEST(Bitmap, PixelsMoveToExternalMemoryAndBack) {
  Bitmap b;
  b.SetSize(3, 2);
  b.SetRawPixel(2, 1, 0x123456);
  std::vector<std::uint8_t> external(b.ByteSize(), 0xAA);
  b.MovePixelsTo(external.data());
  EXPECT_TRUE(b.PixelsExternal());
  EXPECT_EQ(b.Bits(), external.data());
  EXPECT_EQ(b.RawPixel(2, 1), 0x123456u);
  EXPECT_EQ(b.RawPixel(0, 0), 0u);  // copied, not the old contents of the memory
  b.FillRect({0, 0, 1, 1}, 0xFF0000);
  EXPECT_EQ(external[2], 0xFF);  // drawing goes straight into the external memory

  b.ReclaimPixels();
  EXPECT_FALSE(b.PixelsExternal());
  EXPECT_NE(b.Bits(), external.data());
  EXPECT_EQ(b.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(b.RawPixel(2, 1), 0x123456u);

  b.MovePixelsTo(external.data());
  b.SetSize(4, 4);
  EXPECT_FALSE(b.PixelsExternal());
  EXPECT_EQ(b.RawPixel(3, 3), 0u);

  Bitmap moved = std::move(b);
  EXPECT_EQ(moved.Width(), 4);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.ByteSize(), 0u);
}

}  // namespace
}  // namespace mavu
