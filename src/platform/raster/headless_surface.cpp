/*
 * Replays a frame's draws into a bitmap, over the changed areas alone while size and format match.
 */
#include "platform/raster/headless_surface.h"

#include "platform/raster/damage.h"

namespace mavu {

void HeadlessSurface::Present(const Frame& frame) {
  const auto draw = [&](const Rect& area) {
    const Rect inside = Intersection(area, frame.Whole());
    if (inside.Empty()) return;
    // The view shares screen_'s memory, so drawing into it updates the screen.
    Bitmap piece = screen_.View(inside);
    DrawFramePiece(frame.draws.Span(), inside, piece);
  };
  if (screen_.Format() == frame.format && screen_.Width() == frame.size.width &&
      screen_.Height() == frame.size.height) {
    for (const Rect& area : frame.changed) draw(area);
    return;
  }
  // The old pixels are gone, so changed areas alone would not do.
  screen_ = Bitmap(frame.format);
  screen_.SetSize(frame.size.width, frame.size.height);
  draw(frame.Whole());
}

}  // namespace mavu
