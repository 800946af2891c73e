/*
 * Keeps one process-wide pair, the active tier and its table of draw functions, which starts at
 * the best tier the processor runs. ActiveKernels reads the table from it, and a ScopedRasterTier
 * replaces both halves together so that they never disagree.
 */
#include "platform/raster/raster_tier.h"

#include <stdexcept>
#include <string>

#include "platform/raster/raster_internal.h"

namespace mavu {
namespace {

using namespace raster_detail;

void DrawMaskedGeneric(Bitmap& target, const DestRect& dest, const Bitmap& mask,
                       const Bitmap& image) {
  DrawMaskedWith(&StretchedRowsGeneric, target, dest, mask, image);
}

constexpr RasterKernels kPlainKernels{&StretchBltPlain, &DrawMaskedPlain};
constexpr RasterKernels kGenericKernels{&StretchBltGeneric, &DrawMaskedGeneric};

#if MAVU_RASTER_X86
void DrawMaskedX86(Bitmap& target, const DestRect& dest, const Bitmap& mask, const Bitmap& image) {
  DrawMaskedWith(&StretchedRowsX86, target, dest, mask, image);
}
constexpr RasterKernels kX86Kernels{&StretchBltGeneric, &DrawMaskedX86};
#endif

// In a build without the x86 tier, kX86Simd falls through to the generic table, so callers check
// CanRunRasterTier first.
const RasterKernels& KernelsOf(RasterTier tier) {
#if MAVU_RASTER_X86
  if (tier == RasterTier::kX86Simd) return kX86Kernels;
#endif
  return tier == RasterTier::kPlain ? kPlainKernels : kGenericKernels;
}

struct Active {
  RasterTier tier;
  const RasterKernels* kernels;
};

// A local static is set up on first use, so even a draw made during static initialisation finds a
// table.
Active& ActiveState() {
  static Active active{BestRasterTier(), &KernelsOf(BestRasterTier())};
  return active;
}

}  // namespace

const char* RasterTierName(RasterTier tier) {
  switch (tier) {
    case RasterTier::kPlain: return "Plain";
    case RasterTier::kGeneric: return "Generic";
    case RasterTier::kX86Simd: return "X86Simd";
  }
  return "?";
}

bool CanRunRasterTier(RasterTier tier) {
  if (tier != RasterTier::kX86Simd) return true;
#if MAVU_RASTER_X86
  return CpuRunsX86Tier();
#else
  return false;
#endif
}

RasterTier BestRasterTier() {
  return CanRunRasterTier(RasterTier::kX86Simd) ? RasterTier::kX86Simd : RasterTier::kGeneric;
}

RasterTier ActiveRasterTier() { return ActiveState().tier; }

// previous_ is read before the check; a throw leaves the active tier as it was, and no destructor
// runs.
ScopedRasterTier::ScopedRasterTier(RasterTier tier) : previous_(ActiveRasterTier()) {
  if (!CanRunRasterTier(tier))
    throw std::invalid_argument(std::string("this machine cannot run raster tier ") + RasterTierName(tier));
  ActiveState() = {tier, &KernelsOf(tier)};
}

// Nested scopes must end in reverse order: kPlain inside kGeneric restores kGeneric first, then
// the tier before both.
ScopedRasterTier::~ScopedRasterTier() { ActiveState() = {previous_, &KernelsOf(previous_)}; }

namespace raster_detail {

const RasterKernels& ActiveKernels() { return *ActiveState().kernels; }

}  // namespace raster_detail
}  // namespace mavu
