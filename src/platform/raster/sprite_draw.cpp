#include "platform/raster/sprite_draw.h"

#include <algorithm>
#include <cstdint>

namespace mavu {
namespace {

// The part of the piece (w x h, at `area`'s corner) that `draw` covers, when
// it paints every pixel there (opaque, with a picture); else nothing.
Rect PaintedOver(const SpriteDraw& draw, const Rect& area, int w, int h) {
  const DestRect& d = draw.dest;
  if (draw.mask || !draw.image || draw.image->Empty() || d.w <= 0 || d.h <= 0 || d.w > kMaxStretchSide ||
      d.h > kMaxStretchSide)
    return {};
  const auto clamp = [](std::int64_t v, int limit) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, limit));
  };
  return {clamp(d.x - area.left, w), clamp(d.y - area.top, h), clamp(d.x + d.w - area.left, w),
          clamp(d.y + d.h - area.top, h)};
}

std::int64_t PixelCount(const Rect& r) { return r.Empty() ? 0 : std::int64_t{r.Width()} * r.Height(); }

// Black everywhere in the w x h piece but `skip`, which a draw paints over
// whole (so no fill there is seen).
void FillBlackAround(Bitmap& out, int w, int h, const Rect& skip) {
  if (skip.Empty()) return out.FillRect({0, 0, w, h}, kBlack);
  out.FillRect({0, 0, w, skip.top}, kBlack);
  out.FillRect({0, skip.bottom, w, h}, kBlack);
  out.FillRect({0, skip.top, skip.left, skip.bottom}, kBlack);
  out.FillRect({skip.right, skip.top, w, skip.bottom}, kBlack);
}

}  // namespace

void ApplyDraw(Bitmap& target, const SpriteDraw& draw) {
  if (!draw.image) return;
  if (draw.mask)
    DrawMasked(target, draw.dest, *draw.mask, *draw.image);
  else
    StretchBlt(target, draw.dest, *draw.image, RasterOp::SRCCOPY);
}

void DrawFramePiece(std::span<const SpriteDraw> draws, const Rect& area, Bitmap& out) {
  if (area.Empty()) return;
  const int w = area.Width(), h = area.Height();
  // Black, but not under the largest opaque picture: it covers the black (and
  // whatever was drawn before it there) anyway.
  Rect skip;
  for (const SpriteDraw& draw : draws)
    if (const Rect r = PaintedOver(draw, area, w, h); PixelCount(r) > PixelCount(skip)) skip = r;
  FillBlackAround(out, w, h, skip);
  for (const SpriteDraw& draw : draws) {
    const DestRect& d = draw.dest;
    if (d.x >= area.right || d.y >= area.bottom || d.x + d.w <= area.left || d.y + d.h <= area.top)
      continue;
    SpriteDraw moved = draw;
    moved.dest.x -= area.left;
    moved.dest.y -= area.top;
    ApplyDraw(out, moved);
  }
}

}  // namespace mavu
