// The masked sprite draw onto a 32-bit target, eight pixels to a mask byte.
// Every target pixel becomes (d | m) & s & 0xFFFFFF, m the mask bit as black
// or white, s the picture. Per eight pixels:
//   mask byte 0xFF: the picture alone decides, so it is stored without
//                   reading the target;
//   mask byte 0x00 and the eight picture pixels pure white: d & white is d
//                   (a pixel's top byte is always 0), so nothing is written;
//   otherwise:      the formula on all eight.
// A sprite is mostly opaque picture or white surround, so each picture row
// is first split into runs of whole mask bytes of those two kinds: opaque
// runs are copied (stretched: permuted), clear runs are not touched, and
// only what lies between goes through the formula. A stretched draw reuses a
// picture row for every target row that repeats it: the opaque runs are
// copied from the target row just drawn, the rest from the row's gathered
// pixels and mask bits.
#include <algorithm>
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

void Unscaled(Bitmap& t, const Clipped& c, const Bitmap& m, const Bitmap& img) {
  const int x0 = static_cast<int>(c.j0), x1 = x0 + c.cols;  // visible picture columns
  const int whole_first = (x0 + 7) / 8, whole_end = x1 / 8;  // whole bytes among them
  for (int i = 0; i < c.rows; ++i) {
    const int sy = static_cast<int>(c.i0 + i);
    std::uint32_t* d = t.Row32(c.y0 + i) + c.x0;  // d[x - x0] takes picture column x
    const std::uint32_t* src = img.Row32(sy);
    const std::uint8_t* mask = m.Row(sy);
    int done = x0;
    ForEachPureRun(mask, src, whole_first, whole_end, [&](int q, int e, bool opaque) {
      if (8 * q > done) MaskedRow(d + (done - x0), src + done, mask, done, 8 * q - done);
      if (opaque) CopyColours(d + (8 * q - x0), src + 8 * q, 8 * (e - q));
      done = 8 * e;
    });
    if (x1 > done) MaskedRow(d + (done - x0), src + done, mask, done, x1 - done);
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

// A run of whole blocks (eight target columns each) in a stretched row:
// either all opaque, drawn straight from the picture, or blended through
// the gathered picture and mask bits. Blocks left alone are not listed.
struct Segment {
  int first = 0, end = 0;  // blocks [first, end)
  bool opaque = false;
};

// Scratch for one stretched row, per thread. It only grows, and is sized for
// the target's width (no clipped row is wider) and the picture's width, so
// warm frames allocate nothing.
struct StretchScratch {
  std::vector<std::uint32_t> image;  // the gathered picture row
  std::vector<std::uint8_t> bits;    // its mask bits, packed like a mask row
  std::vector<std::uint8_t> skip;    // per block: mask black over pure white, left alone
  std::vector<BlockSpan> spans;      // per block
  std::vector<std::uint32_t> index;  // per column: picture column minus its block's first
  std::vector<Segment> segments;     // the row's runs of blocks
  std::vector<int> byte_starts;      // per picture byte: the first target column it covers
  void Reserve(int width, int source_width) {
    const std::size_t w = static_cast<std::size_t>(width), blocks = w / 8 + 1;
    const std::size_t source_bytes = static_cast<std::size_t>(source_width) / 8 + 2;
    if (image.size() < w) image.resize(w), index.resize(w);
    if (bits.size() < blocks) bits.resize(blocks), skip.resize(blocks), spans.resize(blocks);
    if (segments.size() < 2 * blocks) segments.resize(2 * blocks);
    if (byte_starts.size() < source_bytes) byte_starts.resize(source_bytes);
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

// Gathers the picture pixels of one block, cut to their colour bits. With
// `kPermute` (compiled for AVX2) a block with a short span is one load and
// one permute.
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
      const U32x8 r = __builtin_shuffle(v, i) & kValueBits;
      std::memcpy(out, &r, sizeof r);
      return;
    }
  }
#endif
  for (int k = 0; k < 8; ++k) out[k] = row[cols[k]] & kValueBits;
}

// What one stretched draw works from.
struct StretchSource {
  const Bitmap &mask, &image;
  const int *mcols, *icols;
  int count;  // visible target columns
  bool planned;  // picture and mask the same size, not narrowed: runs are worked out per row
  std::int64_t first_byte;  // the picture byte (eight columns) under the first visible column
};

// The target column where each picture byte of the visible range starts
// (clamped to the visible columns), once per draw: the first column j whose
// picture column j * w_src / w is at least 8q.
void MeasureByteStarts(const StretchSource& ss, const DestRect& d, const Clipped& c,
                       StretchScratch& s) {
  const std::int64_t w = ss.image.Width();
  const std::int64_t last = ss.icols[ss.count - 1] >> 3;
  for (std::int64_t q = ss.first_byte; q <= last + 1; ++q) {
    const std::int64_t j = (8 * q * d.w + w - 1) / w - c.j0;
    s.byte_starts[static_cast<std::size_t>(q - ss.first_byte)] =
        static_cast<int>(std::clamp<std::int64_t>(j, 0, ss.count));
  }
}

// Splits the row's whole blocks into segments. With `planned`, runs of
// picture bytes (eight columns) whose mask byte is all white (opaque) or all
// black over pure white (clear) give the blocks that lie wholly inside them;
// clear ones are left out, and everything else is blended. Otherwise the
// whole row is one blended segment. Returns the number of segments.
int PlanRow(const StretchSource& ss, const std::uint8_t* mask, const std::uint32_t* src,
            StretchScratch& s) {
  const int blocks = ss.count / 8;
  Segment* out = s.segments.data();
  if (!ss.planned) {
    if (blocks == 0) return 0;
    out[0] = {0, blocks, false};
    return 1;
  }
  const int q0 = static_cast<int>(ss.first_byte);
  // The last visible byte, or the last one wholly inside the row: a byte
  // that runs past the row's end is blended.
  const int q1 = std::min(ss.icols[ss.count - 1] >> 3, ss.image.Width() / 8 - 1);
  const int* starts = s.byte_starts.data();  // from byte q0 on
  int n = 0, done = 0;  // segments written, blocks covered so far
  ForEachPureRun(mask, src, q0, q1 + 1, [&](int q, int e, bool opaque) {
    const int first = (starts[q - q0] + 7) / 8, end = starts[e - q0] / 8;
    if (first >= end) return;
    if (first > done) out[n++] = {done, first, false};
    if (opaque) out[n++] = {first, end, true};
    done = end;
  });
  if (done < blocks) out[n++] = {done, blocks, false};
  return n;
}

// Gathers the picture pixels and mask bits of blocks [first, end) into the
// scratch, marking the ones to leave alone. Raw pointers: the byte stores
// would otherwise make the compiler reload the vectors' pointers after each one.
template <bool kPermute>
[[gnu::always_inline]] inline void GatherBlocks(const StretchSource& ss, const std::uint8_t* mask,
                                                const std::uint32_t* src, int first, int end,
                                                StretchScratch& s) {
  const int *mcols = ss.mcols, *icols = ss.icols;
  std::uint32_t* image = s.image.data();
  std::uint8_t *bits = s.bits.data(), *skip = s.skip.data();
  const BlockSpan* spans = s.spans.data();
  const std::uint32_t* index = s.index.data();
  for (int k = first; k < end; ++k) {
    const int j = 8 * k;
    const BlockSpan& b = spans[k];
    const std::uint8_t m = BlockBits(mask, b, mcols + j);
    const bool white = m == 0 && BlockWhite(src, b, icols + j, image + j);
    bits[k] = m;
    skip[k] = white;
    if (!white) GatherBlock<kPermute>(src, b, icols + j, index + j, image + j);
  }
}

// The columns past the last whole block, gathered bit by bit.
void GatherTail(const StretchSource& ss, const std::uint8_t* mask, const std::uint32_t* src,
                StretchScratch& s) {
  const int count = ss.count, whole = count & ~7;
  unsigned byte = 0;
  for (int j = whole; j < whole + 8; ++j) {
    const bool in = j < count;
    if (in) s.image[j] = src[ss.icols[j]];
    byte = byte << 1 | (in && BitAt(mask, ss.mcols[j]) ? 1u : 0u);
  }
  s.bits[count / 8] = static_cast<std::uint8_t>(byte);
}

void DrawBlocks(std::uint32_t* d, const StretchScratch& s, int first, int end) {
  const std::uint32_t* image = s.image.data();
  const std::uint8_t *bits = s.bits.data(), *skip = s.skip.data();
  for (int k = first; k < end; ++k)
    if (!skip[k]) Masked8(d + 8 * k, image + 8 * k, bits[k]);
}

// Opaque blocks [first, end) straight from the picture row.
template <bool kPermute>
[[gnu::always_inline]] inline void StretchOpaque(std::uint32_t* d, const std::uint32_t* src,
                                                 const int* icols, int first, int end,
                                                 const StretchScratch& s) {
  for (int k = first; k < end; ++k)
    GatherBlock<kPermute>(src, s.spans[k], icols + 8 * k, s.index.data() + 8 * k, d + 8 * k);
}

// Asks for the visible part of picture row y (and its mask) ahead of use:
// the row is read in several short runs, too short for the processor to
// see them coming.
inline void Prefetch(const StretchSource& ss, int y) {
  if (y >= ss.image.Height()) return;
  const std::uint8_t* row = reinterpret_cast<const std::uint8_t*>(ss.image.Row32(y));
  const std::size_t first = static_cast<std::size_t>(ss.icols[0]) * 4;
  const std::size_t end = static_cast<std::size_t>(ss.icols[ss.count - 1]) * 4 + 4;
  for (std::size_t b = first & ~std::size_t{63}; b < end; b += 64) __builtin_prefetch(row + b);
  __builtin_prefetch(ss.mask.Row(std::min(y, ss.mask.Height() - 1)));
}

// Every visible row of a stretched draw. A row that repeats the picture row
// of the one before takes its opaque blocks from the target row just drawn
// and its blended blocks from the scratch, both already made.
template <bool kPermute>
[[gnu::always_inline]] inline void StretchedRows(Bitmap& t, const Clipped& c,
                                                 const StretchSource& ss, const int* mrows,
                                                 const int* irows, StretchScratch& s) {
  const int whole = ss.count & ~7;
  int segments = 0;
  const std::uint32_t* src = nullptr;
  std::uint32_t* above = nullptr;
  for (int i = 0; i < c.rows; ++i) {
    std::uint32_t* d = t.Row32(c.y0 + i) + c.x0;
    const bool fresh = i == 0 || irows[i] != irows[i - 1] || mrows[i] != mrows[i - 1];
    if (fresh) {
      const std::uint8_t* mask = ss.mask.Row(mrows[i]);
      src = ss.image.Row32(irows[i]);
      if (i + 1 < c.rows) Prefetch(ss, irows[i] + 1);
      segments = PlanRow(ss, mask, src, s);
      for (int n = 0; n < segments; ++n)
        if (!s.segments[n].opaque)
          GatherBlocks<kPermute>(ss, mask, src, s.segments[n].first, s.segments[n].end, s);
      if (whole != ss.count) GatherTail(ss, mask, src, s);
    }
    for (int n = 0; n < segments; ++n) {
      const Segment& g = s.segments[n];
      if (!g.opaque) {
        DrawBlocks(d, s, g.first, g.end);
      } else if (fresh) {
        StretchOpaque<kPermute>(d, src, ss.icols, g.first, g.end, s);
      } else {
        const std::size_t bytes = 32 * static_cast<std::size_t>(g.end - g.first);
        std::memcpy(d + 8 * g.first, above + 8 * g.first, bytes);
      }
    }
    if (whole != ss.count)
      MaskedRow(d + whole, s.image.data() + whole, s.bits.data() + whole / 8, 0, ss.count - whole);
    above = d;
  }
}

void StretchedRowsSse2(Bitmap& t, const Clipped& c, const StretchSource& ss, const int* mrows,
                       const int* irows, StretchScratch& s) {
  StretchedRows<false>(t, c, ss, mrows, irows, s);
}
__attribute__((target("avx2"))) void StretchedRowsAvx2(Bitmap& t, const Clipped& c,
                                                       const StretchSource& ss, const int* mrows,
                                                       const int* irows, StretchScratch& s) {
  StretchedRows<true>(t, c, ss, mrows, irows, s);
}

void Stretched(Bitmap& t, const Clipped& c, const DestRect& d, const Bitmap& m,
               const Bitmap& img) {
  const int* mcols = AxisTable(m.Width(), d.w, c.j0, c.cols, t.Width());
  const int* mrows = AxisTable(m.Height(), d.h, c.i0, c.rows, t.Height());
  const int* icols = AxisTable(img.Width(), d.w, c.j0, c.cols, t.Width());
  const int* irows = AxisTable(img.Height(), d.h, c.i0, c.rows, t.Height());
  thread_local StretchScratch scratch;
  scratch.Reserve(t.Width(), img.Width());
  MeasureSpans(mcols, m.Width(), icols, img.Width(), c.cols, scratch);
  // Runs of whole picture bytes are worth finding where every picture column
  // covers at least one target column, so that a run covers whole blocks.
  const bool planned = m.Width() == img.Width() && m.Height() == img.Height() && d.w >= img.Width();
  const StretchSource source{m, img, mcols, icols, c.cols, planned, icols[0] >> 3};
  if (planned) MeasureByteStarts(source, d, c, scratch);
  // Every x86-64 has SSE2; most have AVX2 as well, whose permute gathers a block at once.
  static const auto rows = __builtin_cpu_supports("avx2") ? &StretchedRowsAvx2 : &StretchedRowsSse2;
  rows(t, c, source, mrows, irows, scratch);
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
