// Fast paths of the stretch for the combinations a frame uses: a source in
// the target's own format (32-bit or 8-bit) or a 1-bit mask expanded to black
// or white. They work on whole rows through pointers and the cached stretch
// tables, and must give exactly what the plain per-pixel code in raster.cpp
// gives. The one-pass masked draw is in raster_masked.cpp.
#include <cstring>

#include "platform/raster/raster_internal.h"
#include "platform/raster/stretch_map.h"

namespace mavu::raster_detail {
namespace {

template <typename P>
P* RowAs(Bitmap& b, int y) { return reinterpret_cast<P*>(b.Row(y)); }
template <typename P>
const P* RowAs(const Bitmap& b, int y) { return reinterpret_cast<const P*>(b.Row(y)); }

inline bool BitSet(const std::uint8_t* row, int x) { return row[x >> 3] >> (7 - (x & 7)) & 1; }

template <RasterOp op>
constexpr std::uint32_t Combine(std::uint32_t s, std::uint32_t d) {
  if constexpr (op == RasterOp::SRCCOPY) return OpSrcCopy(s, d);
  if constexpr (op == RasterOp::SRCPAINT) return OpSrcPaint(s, d);
  if constexpr (op == RasterOp::SRCAND) return OpSrcAnd(s, d);
  if constexpr (op == RasterOp::MERGEPAINT) return OpMergePaint(s, d);
  return d;
}

// Source readers: a value of the target's format from column x of a row.
template <typename P>
struct SameFormat {
  P operator()(const std::uint8_t* row, int x) const { return reinterpret_cast<const P*>(row)[x]; }
};
template <typename P>
struct FromBits {
  P white;
  P operator()(const std::uint8_t* row, int x) const { return BitSet(row, x) ? white : P{0}; }
};

// The general stretch through the tables. A copy whose source row repeats the
// one before copies the finished target row instead.
template <typename P, RasterOp op, typename Fetch>
void StretchRows(Bitmap& t, const Clipped& c, const Bitmap& s, const int* cols, const int* rows,
                 Fetch fetch, P vm) {
  const std::size_t bytes = static_cast<std::size_t>(c.cols) * sizeof(P);
  for (int i = 0; i < c.rows; ++i) {
    P* d = RowAs<P>(t, c.y0 + i) + c.x0;
    if (op == RasterOp::SRCCOPY && i > 0 && rows[i] == rows[i - 1]) {
      std::memcpy(d, RowAs<P>(t, c.y0 + i - 1) + c.x0, bytes);
      continue;
    }
    const std::uint8_t* srow = s.Row(rows[i]);
    for (int j = 0; j < c.cols; ++j) d[j] = static_cast<P>(Combine<op>(fetch(srow, cols[j]), d[j]) & vm);
  }
}

// Same format at its own size: no tables, whole rows.
template <typename P, RasterOp op>
void CopyRows(Bitmap& t, const Clipped& c, const Bitmap& s, P vm) {
  for (int i = 0; i < c.rows; ++i) {
    P* d = RowAs<P>(t, c.y0 + i) + c.x0;
    const P* sp = RowAs<P>(s, static_cast<int>(c.i0) + i) + c.j0;
    if constexpr (op == RasterOp::SRCCOPY) {
      std::memcpy(d, sp, static_cast<std::size_t>(c.cols) * sizeof(P));
    } else {
      for (int j = 0; j < c.cols; ++j) d[j] = static_cast<P>(Combine<op>(sp[j], d[j]) & vm);
    }
  }
}

template <typename P, RasterOp op>
void StretchAs(Bitmap& t, const Clipped& c, const DestRect& d, const Bitmap& s) {
  const P vm = static_cast<P>(ValueMask(t.Format()));
  const bool same_size = d.w == s.Width() && d.h == s.Height();
  if (same_size && s.Format() != PixelFormat::k1Bit) return CopyRows<P, op>(t, c, s, vm);
  const int* cols = AxisTable(s.Width(), d.w, c.j0, c.cols, t.Width());
  const int* rows = AxisTable(s.Height(), d.h, c.i0, c.rows, t.Height());
  if (s.Format() == PixelFormat::k1Bit) {
    StretchRows<P, op>(t, c, s, cols, rows, FromBits<P>{vm}, vm);
  } else {
    StretchRows<P, op>(t, c, s, cols, rows, SameFormat<P>{}, vm);
  }
}

template <RasterOp op>
void StretchOp(Bitmap& t, const Clipped& c, const DestRect& d, const Bitmap& s) {
  if (t.Format() == PixelFormat::k32Bit) {
    StretchAs<std::uint32_t, op>(t, c, d, s);
  } else {
    StretchAs<std::uint8_t, op>(t, c, d, s);
  }
}

}  // namespace

bool StretchBltFast(Bitmap& target, const DestRect& dest, const Bitmap& src, RasterOp op) {
  const PixelFormat tf = target.Format(), sf = src.Format();
  if (tf == PixelFormat::k1Bit || (sf != tf && sf != PixelFormat::k1Bit)) return false;
  Clipped c;
  if (src.Empty() || !ClipDest(target.Width(), target.Height(), dest, c)) return true;
  switch (op) {
    case RasterOp::SRCCOPY: StretchOp<RasterOp::SRCCOPY>(target, c, dest, src); break;
    case RasterOp::SRCPAINT: StretchOp<RasterOp::SRCPAINT>(target, c, dest, src); break;
    case RasterOp::SRCAND: StretchOp<RasterOp::SRCAND>(target, c, dest, src); break;
    case RasterOp::MERGEPAINT: StretchOp<RasterOp::MERGEPAINT>(target, c, dest, src); break;
  }
  return true;
}

}  // namespace mavu::raster_detail
