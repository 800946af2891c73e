// One picture drawn onto a surface, kept as what was drawn rather than as
// pixels. Every frame is black with pictures drawn on it in order, so the
// list of a frame's draws says what any of its pixels is: a window can be
// given the frame area by area, each drawn when it is shown, and the saver
// needs no surface the size of the screen to hold it.
#pragma once

#include <span>

#include "platform/raster/bitmap.h"
#include "platform/raster/raster.h"

namespace mavu {

struct SpriteDraw {
  DestRect dest;                  // where the picture lands, stretched
  const Bitmap* mask = nullptr;   // white where the picture shows; none: opaque
  const Bitmap* image = nullptr;  // the picture
};

// Draws it onto `target`, clipped to it: through the mask (DrawMasked), or
// opaque (StretchBlt, SRCCOPY) when it has none.
void ApplyDraw(Bitmap& target, const SpriteDraw& draw);

// The part `area` of the frame that `draws` make on black, in order, drawn
// into `out`, whose top-left pixel stands for area's top-left corner. `out`
// must be at least as large as area; what it holds beyond area's width and
// height is no part of the frame.
void DrawFramePiece(std::span<const SpriteDraw> draws, const Rect& area, Bitmap& out);

}  // namespace mavu
