// The raster code comes in tiers that give exactly the same pixels:
//   kPlain    the per-pixel reference (StretchBltPlain, DrawMaskedPlain);
//   kGeneric  whole rows and whole mask bytes at a time, in code that
//             compiles for any processor;
//   kX86Simd  the generic tier with the stretched masked rows gathered by
//             an AVX2 permute: x86 processors with AVX2 only.
// StretchBlt and DrawMasked run the active tier: the best one this machine
// runs, chosen once, unless a ScopedRasterTier says otherwise. The choice is
// kept as a table of function pointers, so a draw pays nothing for it.
#pragma once

namespace mavu {

enum class RasterTier { kPlain, kGeneric, kX86Simd };
inline constexpr RasterTier kRasterTiers[] = {RasterTier::kPlain, RasterTier::kGeneric,
                                              RasterTier::kX86Simd};

const char* RasterTierName(RasterTier tier);
// Whether this build has the tier and this processor runs it.
bool CanRunRasterTier(RasterTier tier);
// The fastest tier that CanRunRasterTier.
RasterTier BestRasterTier();
RasterTier ActiveRasterTier();

// Makes `tier` the active one while it lives, then puts the previous one
// back: for tests and benchmarks that compare tiers. Not thread-safe: nothing
// may draw on another thread meanwhile. A tier the machine cannot run throws
// std::invalid_argument (running it would stop the program).
class ScopedRasterTier {
 public:
  explicit ScopedRasterTier(RasterTier tier);
  ~ScopedRasterTier();
  ScopedRasterTier(const ScopedRasterTier&) = delete;
  ScopedRasterTier& operator=(const ScopedRasterTier&) = delete;

 private:
  RasterTier previous_;
};

}  // namespace mavu
