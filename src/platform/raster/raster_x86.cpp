// The x86 tier: the stretched masked rows with each block of eight picture
// pixels that lie within eight neighbouring columns gathered by one load and
// one AVX2 permute, compiled for AVX2 and run only where the processor has it.
// The build compiles this file for x86 processors only.
#if defined(__x86_64__) || defined(__i386__)

#include "platform/raster/masked_stretch_rows.h"

namespace mavu::raster_detail {
namespace {

using namespace masked32;

// GCC's vector shuffle with a variable index becomes the AVX2 permute once
// inlined into StretchedRowsX86; clang has no such shuffle and gathers
// plainly.
struct PermuteGather {
  [[gnu::always_inline]] static inline void Block(const std::uint32_t* row, const BlockSpan& b,
                                                  const int* cols, const std::uint32_t* index,
                                                  std::uint32_t* out) {
#if !defined(__clang__)
    using U32x8 = std::uint32_t __attribute__((vector_size(32)));
    if (b.image_span) {
      U32x8 v, i;
      std::memcpy(&v, row + b.image_first, sizeof v);
      std::memcpy(&i, index, sizeof i);
      const U32x8 r = __builtin_shuffle(v, i) & kValueBits;
      std::memcpy(out, &r, sizeof r);
      return;
    }
#endif
    PlainGather::Block(row, b, cols, index, out);
  }
  [[gnu::always_inline]] static inline void Opaque(std::uint32_t* d, const std::uint32_t* src,
                                                   const StretchSource& ss, int first, int end,
                                                   const StretchScratch& s) {
    OpaqueBlocks<PermuteGather>(d, src, ss, first, end, s);
  }
};

}  // namespace

bool CpuRunsX86Tier() {
  __builtin_cpu_init();  // may run before the constructors that would do it
  return __builtin_cpu_supports("avx2");
}

__attribute__((target("avx2"))) void StretchedRowsX86(Bitmap& t, const Clipped& c,
                                                      const StretchSource& ss, const int* mrows,
                                                      const int* irows, StretchScratch& s) {
  StretchedRows<PermuteGather>(t, c, ss, mrows, irows, s);
}

}  // namespace mavu::raster_detail

#endif
