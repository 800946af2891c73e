// Eight pixels to a mask byte: the pieces of the masked draw onto a 32-bit
// target that the drawing at the picture's own size and the stretched rows
// (masked_stretch_rows.h) share. Every target pixel becomes
// (d | m) & s & 0xFFFFFF, m the mask bit as black or white, s the picture.
// Per eight pixels:
//   mask byte 0xFF: the picture alone decides, so it is stored without
//                   reading the target;
//   mask byte 0x00 and the eight picture pixels pure white: d & white is d
//                   (a pixel's top byte is always 0), so nothing is written;
//   otherwise:      the formula on all eight.
// The vectors are the compiler's generic ones: they become the processor's
// own vector instructions where it has them, on any processor.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/raster/raster_internal.h"

namespace mavu::raster_detail::masked32 {

using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));

inline constexpr std::uint32_t kValueBits = 0xFFFFFF;
inline constexpr U32x4 kValue = {kValueBits, kValueBits, kValueBits, kValueBits};
inline constexpr U32x4 kHighBits = {0x80, 0x40, 0x20, 0x10}, kLowBits = {0x08, 0x04, 0x02, 0x01};

inline U32x4 Load(const std::uint32_t* p) {
  U32x4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(std::uint32_t* p, U32x4 v) { std::memcpy(p, &v, sizeof v); }

// Four mask bits (picked from `bits` by `select`) as four pixels, black or white.
inline U32x4 Spread(std::uint8_t bits, U32x4 select) {
  const U32x4 b = U32x4{} + bits;
  return reinterpret_cast<U32x4>((b & select) == select) & kValue;
}

inline bool AllWhite(U32x4 a, U32x4 b) {
  const U64x2 v = reinterpret_cast<U64x2>(a & b & kValue);
  return (v[0] & v[1]) == 0x00FFFFFF00FFFFFFull;
}

inline void Masked8(std::uint32_t* d, const std::uint32_t* s, std::uint8_t bits) {
  const U32x4 s0 = Load(s), s1 = Load(s + 4);
  if (bits == 0xFF) {
    Store(d, s0 & kValue);
    Store(d + 4, s1 & kValue);
    return;
  }
  if (bits == 0 && AllWhite(s0, s1)) return;
  Store(d, (Load(d) | Spread(bits, kHighBits)) & s0 & kValue);
  Store(d + 4, (Load(d + 4) | Spread(bits, kLowBits)) & s1 & kValue);
}

inline bool BitAt(const std::uint8_t* row, std::int64_t x) { return row[x >> 3] >> (7 - (x & 7)) & 1; }

// The mask bits of columns first .. first + 7, first in the top bit. All
// eight columns lie in the row, so the second byte is there when needed.
inline std::uint8_t MaskByte(const std::uint8_t* row, std::int64_t first) {
  const std::int64_t q = first >> 3;
  const int shift = static_cast<int>(first & 7);
  if (shift == 0) return row[q];
  return static_cast<std::uint8_t>(row[q] << shift | row[q + 1] >> (8 - shift));
}

// `count` target pixels from picture pixels s, under mask columns from `first` on.
inline void MaskedRow(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* mask_row,
               std::int64_t first, int count) {
  int j = 0;
  for (; j + 8 <= count; j += 8) Masked8(d + j, s + j, MaskByte(mask_row, first + j));
  for (; j < count; ++j) {
    const std::uint32_t m = BitAt(mask_row, first + j) ? kValueBits : 0;
    d[j] = (d[j] | m) & s[j] & kValueBits;
  }
}

// Whether picture pixels [first, end) are all pure white; end - first is a
// multiple of eight.
inline bool WhiteRun(const std::uint32_t* src, int first, int end) {
  U32x4 all = kValue;
  for (int x = first; x < end; x += 8) all &= Load(src + x) & Load(src + x + 4);
  return AllWhite(all, all);
}

// Calls run(q, e, opaque), in order, for runs of picture bytes (eight
// columns each) in [first, end) whose mask bytes are all white (opaque: the
// picture alone decides) or all black over pure white (clear: the target
// stays). The mask is searched eight bytes at a time, and a run is only
// found where it covers such a word (it is then widened byte by byte): a row
// of finely mixed mask bytes costs one look per 64 columns, and what is left
// over goes to the blend, which settles plain bytes one at a time.
template <class Run>
inline void ForEachPureRun(const std::uint8_t* mask, const std::uint32_t* src, int first, int end,
                           Run&& run) {
  const auto word_at = [mask](int q) {
    std::uint64_t w;
    std::memcpy(&w, mask + q, sizeof w);
    return w;
  };
  int done = first;  // bytes before this are settled
  for (int q = first; q + 8 <= end;) {
    const std::uint64_t word = word_at(q);
    if (word != 0 && word != ~std::uint64_t{0}) {
      q += 8;
      continue;
    }
    const std::uint8_t v = word ? 0xFF : 0;
    int a = q, e = q + 8;
    while (e + 8 <= end && word_at(e) == word) e += 8;
    while (e < end && mask[e] == v) ++e;
    while (a > done && mask[a - 1] == v) --a;
    if (v == 0xFF || WhiteRun(src, 8 * a, 8 * e)) run(a, e, v == 0xFF);
    done = q = e;
  }
}

// Opaque pixels, a multiple of eight: the picture's colours.
inline void CopyColours(std::uint32_t* d, const std::uint32_t* s, int count) {
  for (int k = 0; k < count; k += 8) {
    Store(d + k, Load(s + k) & kValue);
    Store(d + k + 4, Load(s + k + 4) & kValue);
  }
}

}  // namespace mavu::raster_detail::masked32
