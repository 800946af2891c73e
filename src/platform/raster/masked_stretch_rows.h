// The rows of a stretched masked draw onto a 32-bit target. Each picture row
// is split into runs of whole mask bytes that are all white (opaque: the
// picture's pixels, put into place) or all black over pure white (clear:
// not touched); only what lies between goes through the blend of
// masked_blocks.h. A row that repeats the picture row of the one before
// reuses it: its opaque runs are copied from the target row just drawn, the
// rest from the row's gathered pixels and mask bits.
//
// StretchedRows is a template over the way picture pixels are gathered, one
// block of them (Gather::Block) and a row's opaque run (Gather::Opaque), so
// that each tier instantiates it with its own (the generic one in
// raster_masked32.cpp, the x86 one in raster_x86.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/raster/masked_blocks.h"
#include "platform/raster/stretch_map.h"

namespace mavu::raster_detail::masked32 {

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
  std::vector<int> column_starts;    // per visible picture column: its first target column
  void Reserve(int width, int source_width) {
    const std::size_t w = static_cast<std::size_t>(width), blocks = w / 8 + 1;
    const std::size_t source = static_cast<std::size_t>(source_width);
    if (image.size() < w) image.resize(w), index.resize(w);
    if (bits.size() < blocks) bits.resize(blocks), skip.resize(blocks), spans.resize(blocks);
    if (segments.size() < 2 * blocks) segments.resize(2 * blocks);
    if (byte_starts.size() < source / 8 + 2) byte_starts.resize(source / 8 + 2);
    if (column_starts.size() < source) column_starts.resize(source);
  }
};

inline void MeasureSpans(const int* mcols, int mask_w, const int* icols, int image_w, int count,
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

// The plain way of gathering one block's picture pixels, cut to their colour
// bits: one load per column, put together into two vectors so that they are
// cut and stored four at a time. A tier with a faster way (a permute of the
// block's short span) passes its own Gather with the same Block.
struct PlainGather {
  [[gnu::always_inline]] static inline void Block(const std::uint32_t* row, const BlockSpan&,
                                                  const int* cols, const std::uint32_t*,
                                                  std::uint32_t* out) {
    const U32x4 low = {row[cols[0]], row[cols[1]], row[cols[2]], row[cols[3]]};
    const U32x4 high = {row[cols[4]], row[cols[5]], row[cols[6]], row[cols[7]]};
    Store(out, low & kValue);
    Store(out + 4, high & kValue);
  }
};

// What one stretched draw works from.
struct StretchSource {
  const Bitmap &mask, &image;
  const int *mcols, *icols;
  int count;  // visible target columns
  bool planned;  // picture and mask the same size, not narrowed: runs are worked out per row
  std::int64_t first_byte;  // the picture byte (eight columns) under the first visible column
  bool doubled;  // planned, and no picture column covers more than two target columns
};

// The target column where each picture byte of the visible range starts
// (clamped to the visible columns), once per draw: the first column j whose
// picture column j * w_src / w is at least 8q.
inline void MeasureByteStarts(const StretchSource& ss, const DestRect& d, const Clipped& c,
                       StretchScratch& s) {
  const std::int64_t w = ss.image.Width();
  const std::int64_t last = ss.icols[ss.count - 1] >> 3;
  for (std::int64_t q = ss.first_byte; q <= last + 1; ++q) {
    const std::int64_t j = (8 * q * d.w + w - 1) / w - c.j0;
    s.byte_starts[static_cast<std::size_t>(q - ss.first_byte)] =
        static_cast<int>(std::clamp<std::int64_t>(j, 0, ss.count));
  }
}

// The first visible target column of each visible picture column, from
// icols[0] on, once per draw. Every visible picture column has one when the
// picture is not narrowed (planned).
inline void MeasureColumnStarts(const StretchSource& ss, StretchScratch& s) {
  const int base = ss.icols[0];
  int* starts = s.column_starts.data();
  starts[0] = 0;
  for (int j = 1; j < ss.count; ++j)
    if (ss.icols[j] != ss.icols[j - 1]) starts[ss.icols[j] - base] = j;
}

// Splits the row's whole blocks into segments. With `planned`, runs of
// picture bytes (eight columns) whose mask byte is all white (opaque) or all
// black over pure white (clear) give the blocks that lie wholly inside them;
// clear ones are left out, and everything else is blended. Otherwise the
// whole row is one blended segment. Returns the number of segments.
inline int PlanRow(const StretchSource& ss, const std::uint8_t* mask, const std::uint32_t* src,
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
template <class Gather>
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
    if (!white) Gather::Block(src, b, icols + j, index + j, image + j);
  }
}

// The columns past the last whole block, gathered bit by bit.
inline void GatherTail(const StretchSource& ss, const std::uint8_t* mask, const std::uint32_t* src,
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

inline void DrawBlocks(std::uint32_t* d, const StretchScratch& s, int first, int end) {
  const std::uint32_t* image = s.image.data();
  const std::uint8_t *bits = s.bits.data(), *skip = s.skip.data();
  for (int k = first; k < end; ++k)
    if (!skip[k]) Masked8(d + 8 * k, image + 8 * k, bits[k]);
}

// Opaque blocks [first, end) straight from the picture row, one gathered
// block at a time. Each tier's Gather::Opaque draws them, through this or
// a way of its own.
template <class Gather>
[[gnu::always_inline]] inline void OpaqueBlocks(std::uint32_t* d, const std::uint32_t* src,
                                                const StretchSource& ss, int first, int end,
                                                const StretchScratch& s) {
  for (int k = first; k < end; ++k)
    Gather::Block(src, s.spans[k], ss.icols + 8 * k, s.index.data() + 8 * k, d + 8 * k);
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
template <class Gather>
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
          GatherBlocks<Gather>(ss, mask, src, s.segments[n].first, s.segments[n].end, s);
      if (whole != ss.count) GatherTail(ss, mask, src, s);
    }
    for (int n = 0; n < segments; ++n) {
      const Segment& g = s.segments[n];
      if (!g.opaque) {
        DrawBlocks(d, s, g.first, g.end);
      } else if (fresh) {
        Gather::Opaque(d, src, ss, g.first, g.end, s);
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

// The visible rows of one stretched draw, as a tier draws them.
using StretchedRowsFn = void (*)(Bitmap& t, const Clipped& c, const StretchSource& ss,
                                 const int* mrows, const int* irows, StretchScratch& s);

}  // namespace mavu::raster_detail::masked32
