#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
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


// The "THPeligible" line of /proc/self/smaps for the mapping holding `p`:
// whether the kernel may back it with huge pages; "" when it is not told.
std::string HugePageEligible(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    if (std::istringstream(line) >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return line.substr(line.find_last_of(' ') + 1);
    }
  }
  return "";
}

// Large pixel buffers ask for huge pages, unless the bitmap is told not to:
// then the whole buffer keeps small pages, and so does one of another format.
TEST(Bitmap, HugePagesCanBeDeclined) {
  Bitmap huge, small;
  huge.SetSize(2048, 2048);  // 16 MB: whole 2 MB pages lie inside
  small.SetHugePages(false);
  small.SetSize(2048, 2048);
  const std::string advised = HugePageEligible(huge.Row(1024));
  if (advised != "1") GTEST_SKIP() << "this kernel gives no huge pages on advice";
  EXPECT_EQ(HugePageEligible(small.Row(1024)), "0");
  small.SetPixelFormat(PixelFormat::k8Bit);
  small.SetSize(8192, 2048);
  EXPECT_EQ(HugePageEligible(small.Row(1024)), "0");
}

}  // namespace
}  // namespace mavu
