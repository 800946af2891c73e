// The raster library's own declarations: the tiers' kernels, their fast
// paths and the table of the active tier. Only the raster library's files
// include this header, or the others that include it (stretch_map.h,
// masked_blocks.h, masked_stretch_rows.h): anywhere else it does not compile.
// Everything else draws through raster.h and raster_tier.h.
#pragma once

#ifndef MAVU_RASTER_INTERNALS
#error "raster_internal.h belongs to the raster library: include platform/raster/raster.h"
#endif

#include "platform/raster/raster.h"

namespace mavu::raster_detail {

struct Clipped;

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
