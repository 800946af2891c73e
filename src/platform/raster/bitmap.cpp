/*
 * Holds a bitmap's pixel memory and reads, writes, converts and fills it in three formats. Pixel
 * access goes through pixels_ and stride_, which describe either the bitmap's own data_ or, after
 * Wrap, memory owned elsewhere, so these fields must change together. RawPixel and SetRawPixel
 * deal in stored values, while Pixel and RawValueOf translate to and from colours; SetPixelFormat
 * chains them. The pixel accessors do no bounds checks, whereas FillRect clips first.
 */
#include "platform/raster/bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/raster/palette.h"

namespace mavu {

void AdviseHugePages(void* p, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  // The start rounds up and the end down, so the advice stays inside the buffer. For p = 0x300000
  // and 0x500000 bytes the range is 0x400000 to 0x800000, two pages; a buffer holding no whole
  // page gives end <= start.
  const auto start = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
namespace {

std::size_t StrideFor(PixelFormat format, int width) {
  switch (format) {
    // Rounds up to whole bytes: 9 pixels take 2.
    case PixelFormat::k1Bit: return (static_cast<std::size_t>(width) + 7) / 8;
    case PixelFormat::k8Bit: return static_cast<std::size_t>(width);
    case PixelFormat::k32Bit: return static_cast<std::size_t>(width) * 4;
  }
  return 0;
}

}  // namespace

std::uint64_t BitmapBytes(PixelFormat format, int w, int h) {
  return static_cast<std::uint64_t>(StrideFor(format, std::max(w, 0))) *
         static_cast<std::uint64_t>(std::max(h, 0));
}

std::uint32_t RawValueOf(PixelFormat format, Color c) {
  // Dropping the top byte first lets 0xFFFFFFFF count as white in the 1-bit test.
  c &= 0xFFFFFF;
  switch (format) {
    case PixelFormat::k1Bit: return c == kWhite ? 1 : 0;
    case PixelFormat::k8Bit: return NearestIndex(c);
    case PixelFormat::k32Bit: return c;
  }
  return 0;
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this == &other) return *this;
  format_ = other.format_;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  stride_ = std::exchange(other.stride_, 0);
  // Moving the vector hands over its buffer without copying, so the pointer taken from
  // other.pixels_ stays valid. For a view, data_ is empty and the pointer still refers to the
  // outside memory.
  data_ = std::move(other.data_);
  pixels_ = std::exchange(other.pixels_, nullptr);
  other.data_.clear();
  return *this;
}

void Bitmap::Wrap(std::uint8_t* pixels, int w, int h, std::size_t stride) {
  // Swapping with an empty temporary frees the old buffer at once, which clear() would not do.
  decltype(data_)().swap(data_);
  width_ = std::max(w, 0);
  height_ = std::max(h, 0);
  stride_ = std::max(stride, StrideFor(format_, width_));
  pixels_ = pixels;
}

Bitmap Bitmap::View(const Rect& area) {
  Bitmap view(format_);
  // StrideFor doubles as the byte offset of the left edge: 10 pixels at 32 bits is 40 bytes. At 1
  // bit, a left of 9 would round up to byte 2, which is pixel 16. The parent's stride carries
  // over, and resizing the parent leaves the view dangling.
  view.Wrap(Row(area.top) + StrideFor(format_, area.left), area.Width(), area.Height(), stride_);
  return view;
}

void Bitmap::SetSize(int w, int h) {
  SetSizeUninitialized(w, h);
  if (ByteSize()) std::memset(pixels_, 0, ByteSize());  // black
}

void Bitmap::SetSizeUninitialized(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  const std::size_t stride = StrideFor(format_, w);
  // The new buffer is built before any field changes, so a failed allocation leaves the bitmap as
  // it was. Old and new memory exist together until return, and a view becomes an owner of its
  // pixels.
  decltype(data_) data;
  data.resize(stride * static_cast<std::size_t>(h));
  data_.swap(data);
  pixels_ = data_.data();
  width_ = w;
  height_ = h;
  stride_ = stride;
}

void Bitmap::SetPixelFormat(PixelFormat format) {
  if (format == format_) return;
  Bitmap converted(format);
  converted.SetSize(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      converted.SetRawPixel(x, y, RawValueOf(format, Pixel(x, y)));
  *this = std::move(converted);
}

std::uint32_t Bitmap::RawPixel(int x, int y) const {
  const std::uint8_t* row = Row(y);
  switch (format_) {
    // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
    case PixelFormat::k1Bit: return row[x >> 3] >> (7 - (x & 7)) & 1;
    case PixelFormat::k8Bit: return row[x];
    case PixelFormat::k32Bit: return Row32(y)[x];
  }
  return 0;
}

void Bitmap::SetRawPixel(int x, int y, std::uint32_t value) {
  std::uint8_t* row = Row(y);
  switch (format_) {
    case PixelFormat::k1Bit: {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      // Any nonzero value sets the bit, and the other seven pixels in the byte are kept.
      row[x >> 3] = value ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case PixelFormat::k8Bit: row[x] = static_cast<std::uint8_t>(value); break;
    case PixelFormat::k32Bit: Row32(y)[x] = value & 0xFFFFFF; break;
  }
}

Color Bitmap::Pixel(int x, int y) const {
  const std::uint32_t v = RawPixel(x, y);
  switch (format_) {
    case PixelFormat::k1Bit: return v ? kWhite : kBlack;
    case PixelFormat::k8Bit: return DevicePalette()[v];
    case PixelFormat::k32Bit: return v;
  }
  return kBlack;
}

void Bitmap::FillRect(const Rect& r, Color c) {
  const int left = std::max(r.left, 0), right = std::min(r.right, width_);
  const int top = std::max(r.top, 0), bottom = std::min(r.bottom, height_);
  if (left >= right || top >= bottom) return;
  const std::uint32_t v = RawValueOf(format_, c);
  // Black (every frame starts black) is all zero bytes: a block of whole rows
  // with nothing between them (not so in a view of part of a bitmap) goes
  // through one memset.
  if (format_ == PixelFormat::k32Bit && v == 0 && left == 0 && right == width_ &&
      stride_ == StrideFor(format_, width_)) {
    std::memset(Row(top), 0, stride_ * static_cast<std::size_t>(bottom - top));
    return;
  }
  for (int y = top; y < bottom; ++y) {
    switch (format_) {
      case PixelFormat::k32Bit:
        // Black parts of rows (a frame clearing where pictures were) are
        // zero bytes too: memset outruns a word-by-word fill.
        if (v == 0)
          std::memset(Row32(y) + left, 0, static_cast<std::size_t>(right - left) * 4);
        else
          std::fill(Row32(y) + left, Row32(y) + right, v);
        break;
      case PixelFormat::k8Bit:
        std::memset(Row(y) + left, static_cast<int>(v), static_cast<std::size_t>(right - left));
        break;
      case PixelFormat::k1Bit:
        for (int x = left; x < right; ++x) SetRawPixel(x, y, v);
        break;
    }
  }
}

}  // namespace mavu
