// TEMPORARY: a stand-in until the real BMP and JPEG decoders are merged; delete
// this file then. It reads only uncompressed 24-bit bottom-up BMP files, which
// is all the picture loading tests write.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/image_decoder.h"

namespace mavu {
namespace {

// Builds the value byte by byte, so neither alignment nor host byte order matters; the caller must
// guarantee four readable bytes.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap& out) {
  // 54 bytes cover the 14-byte file header and a 40-byte info header, so the fixed-offset reads
  // below stay in bounds.
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return {false, "not a BMP file"};
  const std::uint32_t offset = Le32(data + 10);
  const auto width = static_cast<std::int32_t>(Le32(data + 18));
  const auto height = static_cast<std::int32_t>(Le32(data + 22));
  const unsigned bits = data[28] | data[29] << 8;
  if (Le32(data + 14) < 40 || bits != 24 || Le32(data + 30) != 0) return {false, "unsupported BMP"};
  // A positive width also keeps the stride, a divisor below, from being zero.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return {false, "bad size"};
  // Rows are padded to four bytes: width 5 gives 15, rounded up to 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  // Testing the offset first keeps the subtraction from wrapping.
  if (offset > size || (size - offset) / stride < static_cast<std::size_t>(height))
    return {false, "truncated"};
  Bitmap picture(PixelFormat::k32Bit);
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    // With height 2, y = 0 reads the second stored row.
    const std::uint8_t* row = data + offset + static_cast<std::size_t>(height - 1 - y) * stride;
    std::uint32_t* dst = picture.Row32(y);
    // Bytes 10 20 30 (hex) become 0x302010.
    for (int x = 0; x < width; ++x)
      dst[x] = std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
  }
  // Assigned only here, so a refused file leaves the caller's bitmap untouched.
  out = std::move(picture);
  return {true, ""};
}

DecodeResult DecodeImageFile(const std::string& path, Bitmap& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, "cannot open"};
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return DecodeImage(bytes.data(), bytes.size(), out);
}

}  // namespace mavu
