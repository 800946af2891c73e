// The general, per-pixel way of every raster operation. It reads and writes
// through the bitmap's pixel accessors and converts between formats, so it
// handles every combination; the fast paths in raster_fast.cpp must give
// exactly its results.
#include "platform/raster.h"

#include <algorithm>

#include "platform/stretch_map.h"

namespace mavu {
namespace {

using raster_detail::Clipped;
using raster_detail::SourceIndex;

// The source pixel at (x, y) as a value in the target's format.
std::uint32_t ValueIn(PixelFormat format, const Bitmap& src, int x, int y) {
  // Equal formats hand over the raw value as it is, with no colour conversion and, at 8 bits, no
  // nearest-index search.
  if (src.Format() == format) return src.RawPixel(x, y);
  return RawValueOf(format, src.Pixel(x, y));
}

// Clips one axis of a 1:1 copy: moves the start of both sides past anything
// before 0 and shortens the run to fit both bitmaps.
void ClipAxis(std::int64_t& d, std::int64_t& s, std::int64_t& len, int d_size, int s_size) {
  // Each line uses the negative start before zeroing it. With d = -5, s = -3, len = 10 the first
  // leaves d = -2, len = 7, s = 0, and the second s = 2, len = 5, d = 0.
  if (s < 0) d -= s, len += s, s = 0;
  if (d < 0) s -= d, len += d, d = 0;
  // A start past either end makes len zero or negative, so callers must test it before looping.
  len = std::min({len, static_cast<std::int64_t>(s_size) - s, static_cast<std::int64_t>(d_size) - d});
}

}  // namespace

// Keeps a result to the bits the format stores, so an operation that inverts its source cannot set
// the unused top byte at 32 bits.
std::uint32_t ValueMask(PixelFormat format) {
  switch (format) {
    case PixelFormat::k1Bit: return 1;
    case PixelFormat::k8Bit: return 0xFF;
    case PixelFormat::k32Bit: return 0xFFFFFF;
  }
  return 0;
}

// Both values must already be in the target's format, because the operations combine bits, not
// colours.
std::uint32_t ApplyRasterOp(RasterOp op, std::uint32_t s, std::uint32_t d,
                            std::uint32_t value_mask) {
  switch (op) {
    case RasterOp::SRCCOPY: return OpSrcCopy(s, d) & value_mask;
    case RasterOp::SRCPAINT: return OpSrcPaint(s, d) & value_mask;
    case RasterOp::SRCAND: return OpSrcAnd(s, d) & value_mask;
    case RasterOp::MERGEPAINT: return OpMergePaint(s, d) & value_mask;
  }
  return d;
}

void StretchBltPlain(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op) {
  Clipped c;
  if (src.Empty() || !raster_detail::ClipDest(target.Width(), target.Height(), dest, c)) return;
  const PixelFormat format = target.Format();
  const std::uint32_t vm = ValueMask(format);
  for (int i = 0; i < c.rows; ++i) {
    // The scale comes from the full dest.h, not from the clipped row count, so clipping does not
    // change the scaling.
    const int sy = SourceIndex(c.i0 + i, src.Height(), dest.h);
    const int y = c.y0 + i;
    for (int j = 0; j < c.cols; ++j) {
      const int sx = SourceIndex(c.j0 + j, src.Width(), dest.w);
      const int x = c.x0 + j;
      target.SetRawPixel(x, y, ApplyRasterOp(op, ValueIn(format, src, sx, sy), target.RawPixel(x, y), vm));
    }
  }
}

void StretchBlt(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op) {
  raster_detail::ActiveKernels().stretch(target, dest, src, op);
}

// The mask must go first. Where it is white, OR turns the target to all ones and AND then leaves
// the image: 0xFFFFFF & 0x123456 = 0x123456. Where the mask is black and the image white, both
// steps keep the target.
void DrawMaskedPlain(Bitmap& target, const DestRect& dest, const Bitmap& mask,
                     const Bitmap& image) {
  StretchBltPlain(target, dest, mask, RasterOp::SRCPAINT);
  StretchBltPlain(target, dest, image, RasterOp::SRCAND);
}

void DrawMasked(Bitmap& target, const DestRect& dest, const Bitmap& mask, const Bitmap& image) {
  raster_detail::ActiveKernels().masked(target, dest, mask, image);
}

namespace raster_detail {

void StretchBltGeneric(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op) {
  // A false return from the fast path sends the whole draw to the per-pixel one.
  if (!StretchBltFast(target, dest, src, op)) StretchBltPlain(target, dest, src, op);
}

void DrawMaskedWith(StretchedRowsFn rows, Bitmap& target, const DestRect& dest,
                    const Bitmap& mask, const Bitmap& image) {
  if (DrawMaskedFast(target, dest, mask, image, rows)) return;
  StretchBltGeneric(target, dest, mask, RasterOp::SRCPAINT);
  StretchBltGeneric(target, dest, image, RasterOp::SRCAND);
}

}  // namespace raster_detail

// Copies 1:1 at the smaller of the two sizes. Matching is on raw source values, so with a 1-bit
// source a replaced colour of 0x123456 becomes 0 and matches every black pixel.
void BrushCopy(Bitmap& target, const Rect& dest, const Bitmap& src, const Rect& source,
               Color brush, Color replaced) {
  std::int64_t dx = dest.left, dy = dest.top, sx = source.left, sy = source.top;
  std::int64_t w = std::min(dest.Width(), source.Width());
  std::int64_t h = std::min(dest.Height(), source.Height());
  ClipAxis(dx, sx, w, target.Width(), src.Width());
  ClipAxis(dy, sy, h, target.Height(), src.Height());
  if (w <= 0 || h <= 0) return;
  const PixelFormat format = target.Format();
  const std::uint32_t from = RawValueOf(src.Format(), replaced);
  const std::uint32_t to = RawValueOf(format, brush);
  for (int i = 0; i < h; ++i) {
    const int ty = static_cast<int>(dy) + i, fy = static_cast<int>(sy) + i;
    for (int j = 0; j < w; ++j) {
      const int tx = static_cast<int>(dx) + j, fx = static_cast<int>(sx) + j;
      target.SetRawPixel(tx, ty, src.RawPixel(fx, fy) == from ? to : ValueIn(format, src, fx, fy));
    }
  }
}

}  // namespace mavu
