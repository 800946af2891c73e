// The masked sprite draw onto a 32-bit target. At the picture's own size
// each picture row is split into runs of whole mask bytes (masked_blocks.h):
// opaque runs are copied, clear runs are not touched, and only what lies
// between goes through the blend. Stretched, the rows are drawn by the
// tier's StretchedRows (masked_stretch_rows.h); the generic tier's is here.
#include "platform/raster/masked_stretch_rows.h"

namespace mavu::raster_detail {

using namespace masked32;

namespace {

// Two target pixels at once, both the same colour.
inline void StorePair(std::uint32_t* d, int j, std::uint64_t pair) {
  std::memcpy(d + j, &pair, sizeof pair);
}

// The generic tier's gather: blended blocks the plain way, and opaque runs
// of a picture enlarged at most twice picture column by picture column.
// Each such column covers one or two target columns, so its colour is
// stored twice from the first of them, and the next column's store takes
// back the second copy where it was not wanted. Four columns share one
// load and two fixed shuffles, so a column costs little more than its store,
// where a block gathered the plain way costs eight loads and the work of
// putting them together. The run's last column is stored exactly, so
// nothing past the run is written.
struct SpreadGather : PlainGather {
  static void Opaque(std::uint32_t* d, const std::uint32_t* src, const StretchSource& ss,
                     int first, int end, const StretchScratch& s) {
    if (!ss.doubled) return OpaqueBlocks<PlainGather>(d, src, ss, first, end, s);
    const int j0 = 8 * first, j1 = 8 * end;
    const int base = ss.icols[0], x0 = ss.icols[j0], last = ss.icols[j1 - 1];
    const int* starts = s.column_starts.data();  // from picture column `base` on
    const auto twice = [](std::uint32_t colour) {
      return (colour & kValueBits) * std::uint64_t{0x100000001};
    };
    StorePair(d, j0, twice(src[x0]));
    int x = x0 + 1;
    for (; x + 4 <= last; x += 4) {
      const U32x4 v = Load(src + x) & kValue;
      const U64x2 a = reinterpret_cast<U64x2>(__builtin_shufflevector(v, v, 0, 0, 1, 1));
      const U64x2 b = reinterpret_cast<U64x2>(__builtin_shufflevector(v, v, 2, 2, 3, 3));
      StorePair(d, starts[x - base], a[0]);
      StorePair(d, starts[x + 1 - base], a[1]);
      StorePair(d, starts[x + 2 - base], b[0]);
      StorePair(d, starts[x + 3 - base], b[1]);
    }
    for (; x < last; ++x) StorePair(d, starts[x - base], twice(src[x]));
    for (int j = starts[last - base]; j < j1; ++j) d[j] = src[last] & kValueBits;
  }
};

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

void Stretched(Bitmap& t, const Clipped& c, const DestRect& d, const Bitmap& m,
               const Bitmap& img, StretchedRowsFn rows) {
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
  const bool doubled = planned && d.w <= 2 * std::int64_t{img.Width()};
  const StretchSource source{m, img, mcols, icols, c.cols, planned, icols[0] >> 3, doubled};
  if (planned) MeasureByteStarts(source, d, c, scratch);
  if (doubled) MeasureColumnStarts(source, scratch);
  rows(t, c, source, mrows, irows, scratch);
}

}  // namespace

void StretchedRowsGeneric(Bitmap& t, const Clipped& c, const StretchSource& ss, const int* mrows,
                          const int* irows, StretchScratch& s) {
  StretchedRows<SpreadGather>(t, c, ss, mrows, irows, s);
}

void DrawMasked32(Bitmap& target, const Clipped& c, const DestRect& dest, const Bitmap& mask,
                  const Bitmap& image, StretchedRowsFn rows) {
  const bool unscaled = dest.w == mask.Width() && dest.h == mask.Height() &&
                        dest.w == image.Width() && dest.h == image.Height();
  if (unscaled) {
    Unscaled(target, c, mask, image);
  } else {
    Stretched(target, c, dest, mask, image, rows);
  }
}

}  // namespace mavu::raster_detail
