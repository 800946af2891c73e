// The masked sprite draw in one pass, the general way, used for 8-bit
// targets (raster_masked32.cpp has the one for 32-bit targets). The two
// passes, SRCPAINT of the mask and then SRCAND of the picture, make every
// target pixel (d | m) & s, m the mask bit as black or white. Row by row, the
// mask is expanded to whole pixels through a byte table and the picture row
// gathered where it is stretched; then one bytewise loop over 16-byte blocks
// combines the three. A stretched row that repeats the source rows of the one
// before reuses them.
#include <array>
#include <cstring>
#include <vector>

#include "platform/raster/raster_internal.h"
#include "platform/raster/stretch_map.h"

namespace mavu::raster_detail {
namespace {

template <typename P>
constexpr P kWhiteValue = static_cast<P>(sizeof(P) == 1 ? 0xFF : 0xFFFFFF);

// For each mask byte, its eight bits as pixels, first pixel from the top bit.
template <typename P>
using Expansion = std::array<std::array<P, 8>, 256>;

template <typename P>
constexpr Expansion<P> MakeExpansion() {
  Expansion<P> table{};
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k) table[b][k] = (b >> (7 - k) & 1) ? kWhiteValue<P> : P{0};
  return table;
}

template <typename P>
constexpr Expansion<P> kExpansion = MakeExpansion<P>();

// Expands `count` mask bytes into 8 * count pixels at out.
template <typename P>
void ExpandBits(const std::uint8_t* bits, int count, P* out) {
  for (int i = 0; i < count; ++i)
    std::memcpy(out + 8 * i, kExpansion<P>[bits[i]].data(), 8 * sizeof(P));
}

// d = (d | m) & s over n bytes. Bitwise, so pixels of any size go through it.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
void Combine(std::uint8_t* d, const std::uint8_t* m, const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 vd, vm, vs;
    std::memcpy(&vd, d + i, 16);
    std::memcpy(&vm, m + i, 16);
    std::memcpy(&vs, s + i, 16);
    vd = (vd | vm) & vs;
    std::memcpy(d + i, &vd, 16);
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>((d[i] | m[i]) & s[i]);
}

template <typename P>
void CombineRow(P* d, const P* m, const P* s, int count) {
  Combine(reinterpret_cast<std::uint8_t*>(d), reinterpret_cast<const std::uint8_t*>(m),
          reinterpret_cast<const std::uint8_t*>(s), static_cast<std::size_t>(count) * sizeof(P));
}

// Per-thread row buffers; they only grow, so warm frames allocate nothing.
template <typename P>
struct RowBuffers {
  std::vector<P> bits, mask, image;
  void Reserve(int bit_pixels, int cols) {
    if (bits.size() < static_cast<std::size_t>(bit_pixels)) bits.resize(bit_pixels);
    if (mask.size() < static_cast<std::size_t>(cols)) mask.resize(cols);
    if (image.size() < static_cast<std::size_t>(cols)) image.resize(cols);
  }
};
template <typename P>
RowBuffers<P>& Buffers() {
  thread_local RowBuffers<P> buffers;
  return buffers;
}

template <typename P>
const P* RowOf(const Bitmap& b, int y) { return reinterpret_cast<const P*>(b.Row(y)); }

// Mask and picture both at the rectangle's size: no tables, no gathering.
template <typename P>
void MaskedUnscaled(Bitmap& t, const Clipped& c, const Bitmap& m, const Bitmap& img) {
  const int x0 = static_cast<int>(c.j0);
  const int first = x0 >> 3, count = ((x0 + c.cols - 1) >> 3) - first + 1;
  RowBuffers<P>& buf = Buffers<P>();
  buf.Reserve(8 * ((m.Width() + 7) / 8 + 1), 0);  // the most any clipping needs
  for (int i = 0; i < c.rows; ++i) {
    const int sy = static_cast<int>(c.i0) + i;
    ExpandBits(m.Row(sy) + first, count, buf.bits.data());
    P* d = reinterpret_cast<P*>(t.Row(c.y0 + i)) + c.x0;
    CombineRow(d, buf.bits.data() + (x0 & 7), RowOf<P>(img, sy) + x0, c.cols);
  }
}

template <typename P>
void MaskedStretched(Bitmap& t, const Clipped& c, const DestRect& d, const Bitmap& m,
                     const Bitmap& img) {
  const int* mcols = AxisTable(m.Width(), d.w, c.j0, c.cols, t.Width());
  const int* mrows = AxisTable(m.Height(), d.h, c.i0, c.rows, t.Height());
  const int* icols = AxisTable(img.Width(), d.w, c.j0, c.cols, t.Width());
  const int* irows = AxisTable(img.Height(), d.h, c.i0, c.rows, t.Height());
  const int mask_bytes = (m.Width() + 7) / 8;
  RowBuffers<P>& buf = Buffers<P>();
  buf.Reserve(8 * mask_bytes, t.Width());  // no clipped row is wider
  P* mask = buf.mask.data();
  P* image = buf.image.data();
  const P* bits = buf.bits.data();
  const bool same_size = mcols == icols && mrows == irows;
  for (int i = 0; i < c.rows; ++i) {
    const bool new_mask = i == 0 || mrows[i] != mrows[i - 1];
    const bool new_image = i == 0 || irows[i] != irows[i - 1];
    if (new_mask) ExpandBits(m.Row(mrows[i]), mask_bytes, buf.bits.data());
    const P* src = RowOf<P>(img, irows[i]);
    if (same_size && new_mask) {
      for (int j = 0; j < c.cols; ++j) mask[j] = bits[mcols[j]], image[j] = src[mcols[j]];
    } else {
      if (new_mask)
        for (int j = 0; j < c.cols; ++j) mask[j] = bits[mcols[j]];
      if (new_image)
        for (int j = 0; j < c.cols; ++j) image[j] = src[icols[j]];
    }
    CombineRow(reinterpret_cast<P*>(t.Row(c.y0 + i)) + c.x0, mask, image, c.cols);
  }
}

template <typename P>
void MaskedAs(Bitmap& t, const Clipped& c, const DestRect& d, const Bitmap& m, const Bitmap& img) {
  const bool unscaled = d.w == m.Width() && d.h == m.Height() && d.w == img.Width() &&
                        d.h == img.Height();
  if (unscaled) {
    MaskedUnscaled<P>(t, c, m, img);
  } else {
    MaskedStretched<P>(t, c, d, m, img);
  }
}

}  // namespace

bool DrawMaskedFast(Bitmap& target, const DestRect& dest, const Bitmap& mask,
                    const Bitmap& image, StretchedRowsFn rows) {
  const PixelFormat tf = target.Format();
  if (tf == PixelFormat::k1Bit || mask.Format() != PixelFormat::k1Bit || image.Format() != tf)
    return false;
  if (mask.Empty() || image.Empty()) return false;  // one pass alone still draws
  Clipped c;
  if (!ClipDest(target.Width(), target.Height(), dest, c)) return true;
  if (tf == PixelFormat::k32Bit) {
    DrawMasked32(target, c, dest, mask, image, rows);
  } else {
    MaskedAs<std::uint8_t>(target, c, dest, mask, image);
  }
  return true;
}

}  // namespace mavu::raster_detail
