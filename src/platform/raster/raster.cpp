// The general, per-pixel way of every raster operation. It reads and writes
// through the bitmap's pixel accessors and converts between formats, so it
// handles every combination; the fast paths in raster_fast.cpp must give
// exactly its results.
#include "platform/raster/raster.h"

#include <algorithm>

#include "platform/raster/raster_internal.h"
#include "platform/raster/stretch_map.h"

namespace mavu {
namespace {

using raster_detail::Clipped;
using raster_detail::SourceIndex;

// The source pixel at (x, y) as a value in the target's format.
std::uint32_t ValueIn(PixelFormat format, const Bitmap& src, int x, int y) {
  // Equal formats pass the raw value straight on, so an 8-bit index survives even where two
  // palette entries share a colour; a trip through the colour could land on the other index.
  if (src.Format() == format) return src.RawPixel(x, y);
  return RawValueOf(format, src.Pixel(x, y));
}

}  // namespace

std::uint32_t ValueMask(PixelFormat format) {
  switch (format) {
    case PixelFormat::k1Bit: return 1;
    case PixelFormat::k8Bit: return 0xFF;
    case PixelFormat::k32Bit: return 0xFFFFFF;
  }
  return 0;
}

// The cut to value_mask matters most for MERGEPAINT, whose ~s sets the high bits: with 1-bit s = 1
// and d = 0 it gives 0xFFFFFFFE, which the mask 1 brings back to 0.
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
    // The index counts from the unclipped rectangle's edge, so clipping doesn't shift the picture:
    // 4 source rows on dest.h = 8 with c.i0 = 2 start at source row 2 * 4 / 8 = 1.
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

void DrawMaskedPlain(Bitmap& target, const DestRect& dest, const Bitmap& mask,
                     const Bitmap& image) {
  // The order matters. Under a white mask bit, d = 0x123456 becomes 0xFFFFFF, and the AND with
  // picture pixel 0x00FF00 then leaves 0x00FF00. The other way round, the OR would come last and
  // leave plain white.
  StretchBltPlain(target, dest, mask, RasterOp::SRCPAINT);
  StretchBltPlain(target, dest, image, RasterOp::SRCAND);
}

void DrawMasked(Bitmap& target, const DestRect& dest, const Bitmap& mask, const Bitmap& image) {
  raster_detail::ActiveKernels().masked(target, dest, mask, image);
}

namespace raster_detail {

void StretchBltGeneric(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op) {
  // False comes back before any pixel is written, so the plain pass never combines a pixel twice;
  // true also covers a draw with nothing visible.
  if (!StretchBltFast(target, dest, src, op)) StretchBltPlain(target, dest, src, op);
}

void DrawMaskedWith(StretchedRowsFn rows, Bitmap& target, const DestRect& dest,
                    const Bitmap& mask, const Bitmap& image) {
  if (DrawMaskedFast(target, dest, mask, image, rows)) return;
  // Each pass picks its own path: on an 8-bit target a 1-bit mask takes the fast rows while a
  // 32-bit image goes pixel by pixel.
  StretchBltGeneric(target, dest, mask, RasterOp::SRCPAINT);
  StretchBltGeneric(target, dest, image, RasterOp::SRCAND);
}

}  // namespace raster_detail

}  // namespace mavu
