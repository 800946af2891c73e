// Inner parts of the BMP decoder, shared by its header/row code and its
// run-length code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/image_decoder.h"
#include "platform/raster/bitmap.h"

namespace mavu::detail {

enum BmpCompression : std::uint32_t {
  kBmpRgb = 0,
  kBmpRle8 = 1,
  kBmpRle4 = 2,
  kBmpBitfields = 3,
  kBmpAlphaBitfields = 6,
};

// What the headers of a BMP file say, checked for sanity.
struct BmpInfo {
  int width = 0;
  int height = 0;
  bool top_down = false;  // rows stored top row first (negative height)
  int bits = 0;           // bits per pixel
  std::uint32_t compression = kBmpRgb;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue for 16 and 32 bits
  std::array<Color, 256> palette{};      // entries the file lacks stay black
  std::size_t pixel_offset = 0;
};

// Reads the file and info headers, the colour masks and the palette from the
// first `size` bytes of a file of `file_size` bytes (palette entries beyond
// them stay black). Returns an empty string or the reason the file is refused.
std::string ParseBmpHeaders(const std::uint8_t* data, std::size_t size, std::uint64_t file_size,
                            BmpInfo& info);

// Decodes RLE8 or RLE4 pixel data into `pic`, which is already sized and
// black. Pixels the data never reaches stay black. Stops early when the
// decoding is cancelled.
void DecodeBmpRle(const std::uint8_t* data, std::size_t size, const BmpInfo& info, Bitmap& pic,
                  const DecodeLimits& limits = {});

}  // namespace mavu::detail
