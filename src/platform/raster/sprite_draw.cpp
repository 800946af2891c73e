#include "platform/raster/sprite_draw.h"

namespace mavu {

void ApplyDraw(Bitmap& target, const SpriteDraw& draw) {
  if (!draw.image) return;
  if (draw.mask)
    DrawMasked(target, draw.dest, *draw.mask, *draw.image);
  else
    StretchBlt(target, draw.dest, *draw.image, RasterOp::SRCCOPY);
}

void DrawFramePiece(std::span<const SpriteDraw> draws, const Rect& area, Bitmap& out) {
  if (area.Empty()) return;
  out.FillRect({0, 0, area.Width(), area.Height()}, kBlack);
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
