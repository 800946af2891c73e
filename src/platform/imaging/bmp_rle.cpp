// Run-length coded BMP pixels (RLE8 and RLE4). The data is a stream of
// two-byte codes: a count and a colour (a run), or 0 and an escape: end of
// line, end of bitmap, a move by (dx, dy), or a literal string of pixels.
// Pixels the codes never reach, or that fall outside the picture, are left
// black or dropped; the loop ends when the data or the rows run out.
#include <algorithm>

#include "platform/imaging/bmp_decoder.h"

namespace mavu::detail {
namespace {

class RleWriter {
 public:
  RleWriter(const BmpInfo& info, Bitmap& pic) : info_(info), pic_(pic) {}

  bool Done() const { return row_ >= info_.height; }
  void EndLine() { x_ = 0, ++row_; }
  void Move(int dx, int dy) {
    // Clamped so that a long chain of moves cannot overflow.
    x_ = std::min(x_ + dx, info_.width);
    row_ = std::min(row_ + dy, info_.height);
  }
  // Writes one pixel at the current place and steps right.
  void Put(unsigned index) {
    if (x_ < info_.width && row_ < info_.height) {
      const int y = info_.top_down ? row_ : info_.height - 1 - row_;
      pic_.Row32(y)[x_] = info_.palette[index & 0xFF];
    }
    x_ = std::min(x_ + 1, info_.width);
  }

 private:
  const BmpInfo& info_;
  Bitmap& pic_;
  int x_ = 0;
  int row_ = 0;  // counted in file order
};

// The index of pixel i of a run or literal: a whole byte for RLE8, the high
// then the low nibble for RLE4.
unsigned IndexAt(const std::uint8_t* bytes, int i, bool four_bits) {
  if (!four_bits) return bytes[i];
  const std::uint8_t b = bytes[i / 2];
  return (i & 1) ? (b & 0x0F) : (b >> 4);
}

}  // namespace

void DecodeBmpRle(const std::uint8_t* data, std::size_t size, const BmpInfo& info, Bitmap& pic,
                  const DecodeLimits& limits) {
  const bool four = info.compression == kBmpRle4;
  RleWriter out(info, pic);
  std::size_t p = 0;
  // The flag is looked at every 4096 commands, a few rows of a large picture.
  for (unsigned commands = 1; p + 2 <= size && !out.Done(); ++commands) {
    if (commands % 4096 == 0 && Cancelled(limits)) return;
    const int count = data[p], code = data[p + 1];
    p += 2;
    if (count > 0) {  // a run: the second byte holds the colour (two for RLE4)
      const std::uint8_t colour[2] = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code)};
      for (int i = 0; i < count; ++i) out.Put(IndexAt(colour, four ? i & 1 : 0, four));
    } else if (code == 0) {
      out.EndLine();
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      if (p + 2 > size) return;
      out.Move(data[p], data[p + 1]);
      p += 2;
    } else {  // a literal string of `code` pixels, padded to an even number of bytes
      const std::size_t bytes = four ? (static_cast<std::size_t>(code) + 1) / 2 : code;
      if (p + bytes > size) return;
      for (int i = 0; i < code; ++i) out.Put(IndexAt(data + p, i, four));
      p += (bytes + 1) & ~std::size_t{1};
    }
  }
}

}  // namespace mavu::detail
