/*
 * Finds a photo's EXIF orientation in raw APP1 bytes and remaps a picture's pixels by it.
 * ExifOrientation walks the first TIFF directory through TiffReader, whose offsets count from the
 * byte-order mark. Orient then fills a new picture, pulling each upright pixel from its stored
 * place.
 */
#include "platform/imaging/jpeg_orientation.h"

#include <cstring>

namespace mavu::detail {
namespace {

constexpr std::size_t kExifIdLength = 6;  // "Exif\0\0"
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

struct TiffReader {
  const std::uint8_t* p;
  std::size_t size;
  bool big_endian;

  // Subtracting keeps a huge file offset from wrapping at + n; U16 and U32 check nothing
  // themselves.
  bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  std::uint32_t U16(std::size_t at) const {
    return big_endian ? (p[at] << 8 | p[at + 1]) : (p[at] | p[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    return big_endian ? (U16(at) << 16 | U16(at + 2)) : (U16(at) | U16(at + 2) << 16);
  }
};

}  // namespace

int ExifOrientation(const std::uint8_t* payload, std::size_t size) {
  // The 8 bytes cover the TIFF header, so the reads up to t.U32(4) need no Has.
  if (size < kExifIdLength + 8 || std::memcmp(payload, "Exif\0\0", kExifIdLength) != 0) return 1;
  TiffReader t{payload + kExifIdLength, size - kExifIdLength, false};
  if (std::memcmp(t.p, "MM", 2) == 0) t.big_endian = true;
  else if (std::memcmp(t.p, "II", 2) != 0) return 1;
  if (t.U16(2) != 42) return 1;
  const std::size_t ifd = t.U32(4);
  if (!t.Has(ifd, 2)) return 1;
  const std::size_t count = t.U16(ifd);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + 12 * i;
    if (!t.Has(entry, 12)) return 1;
    if (t.U16(entry) != kOrientationTag) continue;
    if (t.U16(entry + 2) != kTypeShort || t.U32(entry + 4) < 1) return 1;
    // A SHORT fills the first two bytes of the four-byte value field in either byte order.
    const std::uint32_t value = t.U16(entry + 8);
    return (value >= 1 && value <= 8) ? static_cast<int>(value) : 1;
  }
  return 1;
}

Bitmap Orient(const Bitmap& pic, int orientation) {
  const int w = pic.Width(), h = pic.Height();
  const bool swap = orientation >= 5;
  Bitmap out(PixelFormat::k32Bit);
  // The rows start unset because the loops write every pixel.
  out.SetSizeUninitialized(swap ? h : w, swap ? w : h);
  for (int y = 0; y < out.Height(); ++y) {
    std::uint32_t* dst = out.Row32(y);
    for (int x = 0; x < out.Width(); ++x) {
      int sx = x, sy = y;  // where the upright pixel (x, y) is stored
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        // With w = 4 and h = 3 the result is 3 x 4: (0, 0) reads stored (0, 2), and (2, 3) reads
        // (3, 0).
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
        default: break;
      }
      dst[x] = pic.Row32(sy)[sx];
    }
  }
  return out;
}

}  // namespace mavu::detail
