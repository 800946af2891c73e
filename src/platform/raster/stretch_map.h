// Shared by the raster code: clipping a destination rectangle to the target
// and the tables that say which source row or column each destination row or
// column takes. Not for use elsewhere.
#pragma once

#include <cstdint>

#include "platform/raster/raster.h"

namespace mavu::raster_detail {

// The part of a destination rectangle that lies on the target.
struct Clipped {
  int x0 = 0, y0 = 0;          // first visible target column and row
  int cols = 0, rows = 0;      // visible width and height, both > 0
  std::int64_t j0 = 0, i0 = 0;  // that first column and row, counted from the rectangle's corner
};

// Clips `dest` to a target of tw x th. False when nothing is left to draw
// (empty or oversized rectangle, or wholly off the target).
bool ClipDest(int tw, int th, const DestRect& dest, Clipped& out);

// The source index that destination index j takes when a side of src_size
// pixels is stretched to dst_size pixels (0 <= j < dst_size).
inline int SourceIndex(std::int64_t j, int src_size, std::int64_t dst_size) {
  return static_cast<int>(j * src_size / dst_size);
}

// SourceIndex for j = first .. first + count - 1. Tables are cached per
// thread and their buffers reused, so drawing the same sprites frame after
// frame computes nothing, and no frame allocates once each buffer has grown
// to `room` (the target's side along the axis, which no count exceeds) and to
// every larger `room` asked for before on this thread.
// The pointer stays valid for the next kAxisCacheSize - 1 calls on the same thread.
inline constexpr int kAxisCacheSize = 16;
const int* AxisTable(int src_size, std::int64_t dst_size, std::int64_t first, int count,
                     int room);

// The visible rows of a stretched masked draw onto a 32-bit target: the one
// step whose code differs between the generic and the x86 tier
// (masked_stretch_rows.h).
namespace masked32 {
struct StretchSource;
struct StretchScratch;
}  // namespace masked32
using StretchedRowsFn = void (*)(Bitmap& t, const Clipped& c, const masked32::StretchSource& ss,
                                 const int* mrows, const int* irows, masked32::StretchScratch& s);
void StretchedRowsGeneric(Bitmap& t, const Clipped& c, const masked32::StretchSource& ss,
                          const int* mrows, const int* irows, masked32::StretchScratch& s);

// The x86 tier is built for x86 processors only (raster_x86.cpp).
#if defined(__x86_64__) || defined(__i386__)
#define MAVU_RASTER_X86 1
// Whether this processor (and its operating system) runs the x86 tier.
bool CpuRunsX86Tier();
void StretchedRowsX86(Bitmap& t, const Clipped& c, const masked32::StretchSource& ss,
                      const int* mrows, const int* irows, masked32::StretchScratch& s);
#else
#define MAVU_RASTER_X86 0
#endif

// Fast paths; each returns false, touching nothing, when it does not fit the
// formats at hand, and the caller then takes the general way.
bool StretchBltFast(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op);
bool DrawMaskedFast(Bitmap& target, const DestRect& dest, const Bitmap& mask,
                    const Bitmap& image, StretchedRowsFn rows);
// The masked draw onto a 32-bit target, already clipped to `c`.
void DrawMasked32(Bitmap& target, const Clipped& c, const DestRect& dest, const Bitmap& mask,
                  const Bitmap& image, StretchedRowsFn rows);

// The generic tier's stretch: the fast path where it fits, else the plain one.
void StretchBltGeneric(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op);
// The masked draw of the generic and x86 tiers, which differ only in `rows`:
// one pass where it fits, else the two generic stretches.
void DrawMaskedWith(StretchedRowsFn rows, Bitmap& target, const DestRect& dest,
                    const Bitmap& mask, const Bitmap& image);

// One tier's stretch and masked draw. StretchBlt and DrawMasked run the
// active tier's (raster_tier.cpp).
struct RasterKernels {
  void (*stretch)(Bitmap&, const DestRect&, const Bitmap&, RasterOp);
  void (*masked)(Bitmap&, const DestRect&, const Bitmap&, const Bitmap&);
};
const RasterKernels& ActiveKernels();

}  // namespace mavu::raster_detail
