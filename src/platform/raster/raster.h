// Raster operations between bitmaps: the four bitwise copy modes, stretching
// a whole source onto a rectangle of a target, the masked sprite draw and the
// brush copy. Every operation works on pixel values in the target's format
// (colours for 32-bit, palette indices for 8-bit, bits for 1-bit), which is
// why black is all zeros and white all ones in every format.
//
// Each operation clips once at its entry: no pixel outside the target is ever
// read or written, and a rectangle wholly off the target returns at once.
// StretchBlt and DrawMasked run the active raster tier (raster_tier.h), which
// takes a fast path where one fits; the *Plain versions are the per-pixel
// reference that every tier is tested against.
#pragma once

#include <cstdint>

#include "platform/raster/bitmap.h"

namespace mavu {

// The copy modes, with the codes the drawing code has always used for them.
enum class RasterOp : std::uint32_t {
  SRCCOPY = 0x00CC0020,     // source
  SRCPAINT = 0x00EE0086,    // source OR destination
  SRCAND = 0x008800C6,      // source AND destination
  MERGEPAINT = 0x00BB0226,  // (NOT source) OR destination
};

// One pixel of each mode, before the result is cut to the format's bits.
constexpr std::uint32_t OpSrcCopy(std::uint32_t s, std::uint32_t) { return s; }
constexpr std::uint32_t OpSrcPaint(std::uint32_t s, std::uint32_t d) { return s | d; }
constexpr std::uint32_t OpSrcAnd(std::uint32_t s, std::uint32_t d) { return s & d; }
constexpr std::uint32_t OpMergePaint(std::uint32_t s, std::uint32_t d) { return ~s | d; }

// The bits a pixel value of the format may use: 0xFFFFFF, 0xFF or 1.
std::uint32_t ValueMask(PixelFormat format);

// The destination value that `op` makes of source value s over destination
// value d, both already in a format whose value bits are `value_mask`.
std::uint32_t ApplyRasterOp(RasterOp op, std::uint32_t s, std::uint32_t d,
                            std::uint32_t value_mask);

// Where a stretched source lands on the target: the half-open area
// [x, x + w) x [y, y + h). 64-bit so that a large scale or a far-off corner
// cannot overflow; sides above kMaxStretchSide draw nothing.
struct DestRect {
  std::int64_t x = 0, y = 0, w = 0, h = 0;
};
inline constexpr std::int64_t kMaxStretchSide = std::int64_t{1} << 31;

// Maps the whole of `src` onto `dest` by dropping or repeating whole rows and
// columns (destination column j takes source column j * srcW / w, rows the
// same; no smoothing) and combines it with the target through `op`. A source
// in another format is converted: a 1-bit source gives black or white (all
// value bits set), an 8-bit one its palette colour, a 32-bit one on an 8-bit
// target the nearest palette index. An empty source or rectangle draws nothing.
void StretchBlt(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op);
void StretchBltPlain(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op);

// The masked sprite draw: `mask` stretched onto `dest` with SRCPAINT, then
// `image` stretched onto the same rectangle with SRCAND. Where the mask is
// white the target takes the picture; where it is black the target stays
// as it was (the picture is white there). DrawMasked does both in one pass.
void DrawMasked(Bitmap& target, const DestRect& dest, const Bitmap& mask, const Bitmap& image);
void DrawMaskedPlain(Bitmap& target, const DestRect& dest, const Bitmap& mask,
                     const Bitmap& image);

}  // namespace mavu
