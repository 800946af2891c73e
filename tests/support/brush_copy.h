// A brush copy, the step the tests' reference mask is built with: copies
// `source` of `src` onto `dest` of the target at 1:1 (the smaller of the two
// sizes; both clipped to their bitmaps and shifted together), except that
// every source pixel of colour `replaced` becomes `brush`.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/raster/bitmap.h"

namespace mavu {

// Clips one axis of a 1:1 copy: moves the start of both sides past anything
// before 0 and shortens the run to fit both bitmaps.
inline void ClipAxis(std::int64_t& d, std::int64_t& s, std::int64_t& len, int d_size, int s_size) {
  if (s < 0) d -= s, len += s, s = 0;
  if (d < 0) s -= d, len += d, d = 0;
  len = std::min({len, static_cast<std::int64_t>(s_size) - s, static_cast<std::int64_t>(d_size) - d});
}

inline void BrushCopy(Bitmap& target, const Rect& dest, const Bitmap& src, const Rect& source,
                      Color brush, Color replaced) {
  std::int64_t dx = dest.left, dy = dest.top, sx = source.left, sy = source.top;
  std::int64_t w = std::min(dest.Width(), source.Width());
  std::int64_t h = std::min(dest.Height(), source.Height());
  ClipAxis(dx, sx, w, target.Width(), src.Width());
  ClipAxis(dy, sy, h, target.Height(), src.Height());
  if (w <= 0 || h <= 0) return;
  const PixelFormat format = target.Format();
  const std::uint32_t from = RawValueOf(src.Format(), replaced);
  const std::uint32_t to = RawValueOf(format, brush);
  for (int i = 0; i < h; ++i) {
    const int ty = static_cast<int>(dy) + i, fy = static_cast<int>(sy) + i;
    for (int j = 0; j < w; ++j) {
      const int tx = static_cast<int>(dx) + j, fx = static_cast<int>(sx) + j;
      const std::uint32_t raw = src.RawPixel(fx, fy);
      const std::uint32_t same = src.Format() == format ? raw : RawValueOf(format, src.Pixel(fx, fy));
      target.SetRawPixel(tx, ty, raw == from ? to : same);
    }
  }
}

}  // namespace mavu
