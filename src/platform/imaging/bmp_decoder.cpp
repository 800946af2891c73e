// BMP files: the Windows headers of 40, 52, 56, 64, 108 and 124 bytes and the
// OS/2 1.x header of 12 bytes; 1, 4 and 8 bits with a colour table (also
// run-length coded, see bmp_rle.cpp), 16 and 32 bits with or without colour
// masks, and 24 bits; rows bottom-up or top-down. Every size is checked
// against the file before anything is allocated.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/imaging/bmp_decoder.h"
#include "platform/imaging/image_decoder_internal.h"

namespace mavu::detail {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kOs2HeaderSize = 12;

std::uint32_t U16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool KnownHeaderSize(std::uint32_t n) {
  return n == kOs2HeaderSize || n == 40 || n == 52 || n == 56 || n == 64 || n == 108 || n == 124;
}

bool IsBitfields(std::uint32_t compression) {
  return compression == kBmpBitfields || compression == kBmpAlphaBitfields;
}

std::string CheckDepth(const BmpInfo& info) {
  const int b = info.bits;
  switch (info.compression) {
    case kBmpRgb:
      if (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32) return {};
      return "unsupported number of bits per pixel: " + std::to_string(b);
    case kBmpRle8: return b == 8 ? "" : "RLE8 needs 8 bits per pixel";
    case kBmpRle4: return b == 4 ? "" : "RLE4 needs 4 bits per pixel";
    case kBmpBitfields:
    case kBmpAlphaBitfields:
      return (b == 16 || b == 32) ? "" : "colour masks need 16 or 32 bits per pixel";
    default: return "unsupported compression " + std::to_string(info.compression);
  }
}

// The colour masks: from the header, after a 40-byte header, or the defaults.
// Returns the number of bytes the masks take after the header, or -1 when the
// file ends before them.
long ReadMasks(const std::uint8_t* data, std::size_t size, std::uint32_t header_size,
               BmpInfo& info) {
  if (!IsBitfields(info.compression)) {
    info.masks = info.bits == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                 : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    return 0;
  }
  if (size < kFileHeaderSize + 40 + 12) return -1;
  const std::uint8_t* m = data + kFileHeaderSize + 40;
  info.masks = {U32(m), U32(m + 4), U32(m + 8)};
  if (header_size > 40) return 0;
  return info.compression == kBmpAlphaBitfields ? 16 : 12;
}

void ReadPalette(const std::uint8_t* data, std::size_t end, std::size_t start,
                 std::uint32_t colours_used, std::size_t entry_size, BmpInfo& info) {
  if (info.bits > 8) return;
  const std::size_t full = std::size_t{1} << info.bits;
  std::size_t count = (colours_used > 0 && colours_used < full) ? colours_used : full;
  if (start >= end) return;
  count = std::min(count, (end - start) / entry_size);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + start + i * entry_size;  // blue, green, red
    info.palette[i] = static_cast<Color>(e[2]) << 16 | e[1] << 8 | e[0];
  }
}

}  // namespace

std::string ParseBmpHeaders(const std::uint8_t* data, std::size_t size, std::uint64_t file_size,
                            BmpInfo& info) {
  if (size < kFileHeaderSize + 4) return "the file is too short for a BMP";
  const std::uint32_t header_size = U32(data + kFileHeaderSize);
  if (!KnownHeaderSize(header_size))
    return "unsupported BMP header size " + std::to_string(header_size);
  if (size < kFileHeaderSize + header_size) return "the BMP header is cut short";
  const std::uint8_t* h = data + kFileHeaderSize;
  std::int64_t width, height;
  std::uint32_t colours_used = 0;
  if (header_size == kOs2HeaderSize) {
    width = U16(h + 4), height = U16(h + 6), info.bits = static_cast<int>(U16(h + 10));
    info.compression = kBmpRgb;
  } else {
    width = static_cast<std::int32_t>(U32(h + 4));
    height = static_cast<std::int32_t>(U32(h + 8));
    info.bits = static_cast<int>(U16(h + 14));
    info.compression = U32(h + 16);
    colours_used = U32(h + 32);
  }
  info.top_down = height < 0;
  if (height < 0) height = -height;
  std::string why = CheckPictureSize(width, height);
  if (why.empty()) why = CheckDepth(info);
  if (!why.empty()) return why;
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);
  const long mask_bytes = ReadMasks(data, size, header_size, info);
  if (mask_bytes < 0) return "the colour masks are cut short";
  const std::size_t palette_start =
      kFileHeaderSize + header_size + static_cast<std::size_t>(mask_bytes);
  info.pixel_offset = U32(data + 10);
  if (info.pixel_offset >= file_size) return "the pixel data lies beyond the end of the file";
  const std::size_t palette_end =
      std::min(info.pixel_offset > palette_start ? info.pixel_offset : size, size);
  ReadPalette(data, palette_end, palette_start, colours_used,
              header_size == kOs2HeaderSize ? 3 : 4, info);
  return {};
}

namespace {

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits by repeating
// its bits, so that a full channel stays full (31 of 5 bits is 255).
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::bit_width(m >> shift);
  }
  std::uint32_t Get(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    const std::uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    std::uint32_t out = 0;
    for (int pos = 8 - bits; pos > -bits; pos -= bits) out |= pos >= 0 ? v << pos : v >> -pos;
    return out;
  }
};

struct Channels {
  Channel r, g, b;
  Color Get(std::uint32_t pixel) const { return r.Get(pixel) << 16 | g.Get(pixel) << 8 | b.Get(pixel); }
};

void ConvertIndexedRow(const std::uint8_t* src, std::uint32_t* dst, int width, int bits,
                       const BmpInfo& info) {
  for (int x = 0; x < width; ++x) {
    unsigned index;
    if (bits == 8) index = src[x];
    else if (bits == 4) index = src[x >> 1] >> ((x & 1) ? 0 : 4) & 0x0F;
    else index = src[x >> 3] >> (7 - (x & 7)) & 1;
    dst[x] = info.palette[index];
  }
}

// B, G, R triples to 0x00RRGGBB words, four pixels (three loads) at a time.
void Convert24(const std::uint8_t* src, std::uint32_t* dst, int w) {
  static_assert(std::endian::native == std::endian::little);
  int x = 0;
  for (; x + 4 <= w; x += 4, src += 12) {
    std::uint32_t a, b, c;  // B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3
    std::memcpy(&a, src, 4), std::memcpy(&b, src + 4, 4), std::memcpy(&c, src + 8, 4);
    dst[x] = a & 0xFFFFFF;
    dst[x + 1] = a >> 24 | (b & 0xFFFF) << 8;
    dst[x + 2] = b >> 16 | (c & 0xFF) << 16;
    dst[x + 3] = c >> 8;
  }
  for (; x < w; ++x, src += 3) dst[x] = static_cast<std::uint32_t>(src[2]) << 16 | src[1] << 8 | src[0];
}

void ConvertRow(const std::uint8_t* src, std::uint32_t* dst, const BmpInfo& info,
                const Channels& ch, bool plain32) {
  const int w = info.width;
  switch (info.bits) {
    case 24: Convert24(src, dst, w); break;
    case 32:
      if (plain32) {
        std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
        for (int x = 0; x < w; ++x) dst[x] &= 0xFFFFFF;  // the top byte is alpha or unused
      } else {
        for (int x = 0; x < w; ++x) dst[x] = ch.Get(U32(src + 4 * x));
      }
      break;
    case 16:
      for (int x = 0; x < w; ++x) dst[x] = ch.Get(U16(src + 2 * x));
      break;
    default: ConvertIndexedRow(src, dst, w, info.bits, info);
  }
}

std::uint64_t FileStride(const BmpInfo& info) {
  return (static_cast<std::uint64_t>(info.width) * info.bits + 31) / 32 * 4;
}

bool IsRle(const BmpInfo& info) {
  return info.compression == kBmpRle8 || info.compression == kBmpRle4;
}

// Empty when the file is long enough for the pixels its headers announce.
std::string CheckPixelData(const BmpInfo& info, std::uint64_t file_size) {
  const std::uint64_t data_size = file_size - info.pixel_offset;
  if (IsRle(info)) return CheckCompressedSize(info.width, info.height, data_size);
  const std::uint64_t row_bits = static_cast<std::uint64_t>(info.width) * info.bits;
  // The last row's padding is often left out; its pixels are not.
  const std::uint64_t needed =
      FileStride(info) * static_cast<std::uint64_t>(info.height - 1) + (row_bits + 7) / 8;
  if (data_size < needed) return "the pixel data is shorter than the header says";
  return {};
}

// Stops early when the decoding is cancelled (the caller then fails it).
void DecodeRows(const std::uint8_t* data, const BmpInfo& info, Bitmap& pic, const DecodeLimits& limits) {
  const std::uint64_t stride = FileStride(info);
  pic.SetSizeUninitialized(info.width, info.height);
  const Channels ch{Channel(info.masks[0]), Channel(info.masks[1]), Channel(info.masks[2])};
  const bool plain32 = info.masks == std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
  const std::uint8_t* src = data + info.pixel_offset;
  for (int r = 0; r < info.height && !Cancelled(limits); ++r, src += stride) {
    const int y = info.top_down ? r : info.height - 1 - r;
    ConvertRow(src, pic.Row32(y), info, ch, plain32);
  }
}

}  // namespace

DecodeResult DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out,
                       const DecodeLimits& limits) {
  BmpInfo info;
  std::string why = ParseBmpHeaders(data, size, size, info);
  if (why.empty()) why = CheckPixelData(info, size);
  if (why.empty() && BitmapBytes(PixelFormat::k32Bit, info.width, info.height) > limits.memory_bytes)
    why = kNeedsTooMuchMemory;
  if (!why.empty()) return Fail(why);
  Bitmap pic(PixelFormat::k32Bit);
  if (IsRle(info)) {
    pic.SetSize(info.width, info.height);
    DecodeBmpRle(data + info.pixel_offset, size - info.pixel_offset, info, pic, limits);
  } else {
    DecodeRows(data, info, pic, limits);
  }
  if (Cancelled(limits)) return Fail(kDecodeCancelled);
  out = std::move(pic);
  return DecodeResult{true, {}};
}

DecodeEstimate EstimateBmp(const std::uint8_t* data, std::size_t size, std::uint64_t file_size,
                           const std::atomic<bool>* /*cancel: the headers are read at once*/) {
  BmpInfo info;
  std::string why = ParseBmpHeaders(data, size, file_size, info);
  if (why.empty()) why = CheckPixelData(info, file_size);
  if (!why.empty()) return DecodeEstimate{false, why};
  return DecodeEstimate{true, {}, info.width, info.height,
                        BitmapBytes(PixelFormat::k32Bit, info.width, info.height)};
}

}  // namespace mavu::detail
