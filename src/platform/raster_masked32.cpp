// The masked sprite draw onto a 32-bit target, eight pixels to a mask byte.
// Every target pixel becomes (d | m) & s & 0xFFFFFF, m the mask bit as black
// or white, s the picture. Per eight pixels:
//   mask byte 0xFF: the picture alone decides, so it is stored without
//                   reading the target;
//   mask byte 0x00 and the eight picture pixels pure white: d & white is d
//                   (a pixel's top byte is always 0), so nothing is written;
//   otherwise:      the formula on all eight.
// A sprite is mostly opaque picture or white surround, so most of a frame
// is straight copies and skipped blocks. Stretched draws gather the picture
// row and the stretched mask bits once per source row and reuse them for
// every target row that repeats it.
#include <cstring>
#include <vector>

#include "platform/stretch_map.h"

namespace mavu::raster_detail {
namespace {

using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));

constexpr std::uint32_t kValueBits = 0xFFFFFF;
constexpr U32x4 kValue = {kValueBits, kValueBits, kValueBits, kValueBits};
constexpr U32x4 kHighBits = {0x80, 0x40, 0x20, 0x10}, kLowBits = {0x08, 0x04, 0x02, 0x01};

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
void MaskedRow(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* mask_row,
               std::int64_t first, int count) {
  int j = 0;
  for (; j + 8 <= count; j += 8) Masked8(d + j, s + j, MaskByte(mask_row, first + j));
  for (; j < count; ++j) {
    const std::uint32_t m = BitAt(mask_row, first + j) ? kValueBits : 0;
    d[j] = (d[j] | m) & s[j] & kValueBits;
  }
}

void Unscaled(Bitmap& t, const Clipped& c, const Bitmap& m, const Bitmap& img) {
  for (int i = 0; i < c.rows; ++i) {
    const int sy = static_cast<int>(c.i0 + i);
    MaskedRow(t.Row32(c.y0 + i) + c.x0, img.Row32(sy) + c.j0, m.Row(sy), c.j0, c.cols);
  }
}

// Where the source columns of each block of eight target columns lie,
// worked out once per draw. A block whose columns fall within `span` <= 8
// neighbouring source pixels, all eight of them inside the row from `first`
// on, is settled by one look at those pixels.
struct BlockSpan {
  int mask_byte = 0, mask_shift = 0;  // the span's first mask bit: byte and bit in it
  unsigned mask_keep = 0;  // the span's bits, from the top of a mask byte; 0: no short span
  int image_first = 0;
  int image_span = 0;      // 0: no short span
};

inline int ShortSpan(const int* cols, int size) {
  const int span = cols[7] - cols[0] + 1;
  return span <= 8 && cols[0] + 8 <= size ? span : 0;
}

// Scratch for one stretched row, per thread. It only grows, and is sized for
// the target's width (no clipped row is wider), so warm frames allocate nothing.
struct StretchScratch {
  std::vector<std::uint32_t> image;  // the gathered picture row
  std::vector<std::uint8_t> bits;    // its mask bits, packed like a mask row
  std::vector<std::uint8_t> skip;    // per block: mask black over pure white, left alone
  std::vector<BlockSpan> spans;      // per block
  std::vector<std::uint32_t> index;  // per column: picture column minus its block's first
  void Reserve(int width) {
    const std::size_t w = static_cast<std::size_t>(width), blocks = w / 8 + 1;
    if (image.size() < w) image.resize(w), index.resize(w);
    if (bits.size() < blocks) bits.resize(blocks), skip.resize(blocks), spans.resize(blocks);
  }
};

void MeasureSpans(const int* mcols, int mask_w, const int* icols, int image_w, int count,
                  StretchScratch& s) {
  const int mask_bytes = (mask_w + 7) / 8;
  for (int j = 0; j + 8 <= count; j += 8) {
    BlockSpan& b = s.spans[j / 8];
    b.mask_byte = mcols[j] >> 3;
    b.mask_shift = mcols[j] & 7;
    // Two mask bytes are read at once; a span at the very end of the row
    // (no second byte) goes bit by bit instead.
    const int mspan = b.mask_byte + 1 < mask_bytes ? ShortSpan(mcols + j, mask_w) : 0;
    b.mask_keep = mspan ? 0xFF00u >> mspan & 0xFF : 0;
    b.image_span = ShortSpan(icols + j, image_w);
    b.image_first = icols[j];
    for (int k = 0; k < 8; ++k) s.index[j + k] = static_cast<std::uint32_t>(icols[j + k] - icols[j]);
  }
}

// The mask bits of one block: from its span when uniform there, else bit by bit.
inline std::uint8_t BlockBits(const std::uint8_t* row, const BlockSpan& b, const int* cols) {
  if (b.mask_keep) {
    const unsigned pair = static_cast<unsigned>(row[b.mask_byte]) << 8 | row[b.mask_byte + 1];
    const unsigned v = pair << b.mask_shift >> 8 & b.mask_keep;
    if (v == 0) return 0;
    if (v == b.mask_keep) return 0xFF;
  }
  unsigned byte = 0;
  for (int k = 0; k < 8; ++k) byte = byte << 1 | (BitAt(row, cols[k]) ? 1u : 0u);
  return static_cast<std::uint8_t>(byte);
}

// Whether the picture pixels of one block are all pure white: from its span
// (lanes past the span count as white), or else gathered to `out`.
inline bool BlockWhite(const std::uint32_t* row, const BlockSpan& b, const int* cols,
                       std::uint32_t* out) {
  static constexpr std::uint32_t kTail[16] = {0, 0, 0, 0, 0, 0, 0, 0, kValueBits, kValueBits,
                                              kValueBits, kValueBits, kValueBits, kValueBits,
                                              kValueBits, kValueBits};
  if (b.image_span) {
    const std::uint32_t* p = row + b.image_first;
    return AllWhite(Load(p) | Load(kTail + 8 - b.image_span), Load(p + 4) | Load(kTail + 12 - b.image_span));
  }
  for (int k = 0; k < 8; ++k) out[k] = row[cols[k]];
  return AllWhite(Load(out), Load(out + 4));
}

// Gathers the picture pixels of one block. With `kPermute` (compiled for
// AVX2) a block with a short span is one load and one permute.
template <bool kPermute>
[[gnu::always_inline]] inline void GatherBlock(const std::uint32_t* row,
                                               [[maybe_unused]] const BlockSpan& b,
                                               const int* cols,
                                               [[maybe_unused]] const std::uint32_t* index,
                                               std::uint32_t* out) {
#if !defined(__clang__)  // clang has no variable-index __builtin_shuffle; it gathers plainly
  if constexpr (kPermute) {
    using U32x8 = std::uint32_t __attribute__((vector_size(32)));
    if (b.image_span) {
      U32x8 v, i;
      std::memcpy(&v, row + b.image_first, sizeof v);
      std::memcpy(&i, index, sizeof i);
      const U32x8 r = __builtin_shuffle(v, i);
      std::memcpy(out, &r, sizeof r);
      return;
    }
  }
#endif
  for (int k = 0; k < 8; ++k) out[k] = row[cols[k]];
}

// The sources of the stretched rows.
struct RowSource {
  const Bitmap &mask, &image;
  const int *mcols, *icols;
  int count;
};

// Fills the scratch's image, bits and skip for mask row `mrow` and picture
// row `irow`. Raw pointers: the byte stores would otherwise make the
// compiler reload the vectors' pointers after each one.
template <bool kPermute>
[[gnu::always_inline]] inline void GatherRow(const RowSource& rs, int mrow, int irow,
                                             StretchScratch& s) {
  const std::uint8_t* mask = rs.mask.Row(mrow);
  const std::uint32_t* src = rs.image.Row32(irow);
  const int *mcols = rs.mcols, *icols = rs.icols, count = rs.count;
  std::uint32_t* image = s.image.data();
  std::uint8_t *bits = s.bits.data(), *skip = s.skip.data();
  const BlockSpan* spans = s.spans.data();
  const std::uint32_t* index = s.index.data();
  for (int j = 0; j + 8 <= count; j += 8) {
    const BlockSpan& b = spans[j / 8];
    const std::uint8_t m = BlockBits(mask, b, mcols + j);
    const bool white = m == 0 && BlockWhite(src, b, icols + j, image + j);
    bits[j / 8] = m;
    skip[j / 8] = white;
    if (!white) GatherBlock<kPermute>(src, b, icols + j, index + j, image + j);
  }
  const int whole = count & ~7;
  if (whole == count) return;
  unsigned byte = 0;
  for (int j = whole; j < whole + 8; ++j) {
    const bool in = j < count;
    if (in) image[j] = src[icols[j]];
    byte = byte << 1 | (in && BitAt(mask, mcols[j]) ? 1u : 0u);
  }
  bits[count / 8] = static_cast<std::uint8_t>(byte);
}

void GatherRowSse2(const RowSource& rs, int mrow, int irow, StretchScratch& s) {
  GatherRow<false>(rs, mrow, irow, s);
}
__attribute__((target("avx2"))) void GatherRowAvx2(const RowSource& rs, int mrow, int irow,
                                                   StretchScratch& s) {
  GatherRow<true>(rs, mrow, irow, s);
}

void DrawStretchedRow(std::uint32_t* d, const StretchScratch& s, int count) {
  const std::uint32_t* image = s.image.data();
  const std::uint8_t *bits = s.bits.data(), *skip = s.skip.data();
  const int blocks = count / 8;
  for (int k = 0; k < blocks; ++k)
    if (!skip[k]) Masked8(d + 8 * k, image + 8 * k, bits[k]);
  if (count & 7) MaskedRow(d + 8 * blocks, image + 8 * blocks, bits + blocks, 0, count & 7);
}

void Stretched(Bitmap& t, const Clipped& c, const DestRect& d, const Bitmap& m,
               const Bitmap& img) {
  const int* mcols = AxisTable(m.Width(), d.w, c.j0, c.cols, t.Width());
  const int* mrows = AxisTable(m.Height(), d.h, c.i0, c.rows, t.Height());
  const int* icols = AxisTable(img.Width(), d.w, c.j0, c.cols, t.Width());
  const int* irows = AxisTable(img.Height(), d.h, c.i0, c.rows, t.Height());
  thread_local StretchScratch scratch;
  scratch.Reserve(t.Width());
  MeasureSpans(mcols, m.Width(), icols, img.Width(), c.cols, scratch);
  // Every x86-64 has SSE2; most have AVX2 as well, whose permute gathers a block at once.
  static const auto gather = __builtin_cpu_supports("avx2") ? &GatherRowAvx2 : &GatherRowSse2;
  const RowSource source{m, img, mcols, icols, c.cols};
  for (int i = 0; i < c.rows; ++i) {
    if (i == 0 || irows[i] != irows[i - 1] || mrows[i] != mrows[i - 1])
      gather(source, mrows[i], irows[i], scratch);
    DrawStretchedRow(t.Row32(c.y0 + i) + c.x0, scratch, c.cols);
  }
}

}  // namespace

void DrawMasked32(Bitmap& target, const Clipped& c, const DestRect& dest, const Bitmap& mask,
                  const Bitmap& image) {
  const bool unscaled = dest.w == mask.Width() && dest.h == mask.Height() &&
                        dest.w == image.Width() && dest.h == image.Height();
  if (unscaled) {
    Unscaled(target, c, mask, image);
  } else {
    Stretched(target, c, dest, mask, image);
  }
}

}  // namespace mavu::raster_detail
