/*
 * Collects a frame's draws alongside their clipped areas, and joins both in EndFrame; until Reset
 * gives a size, Draw drops everything.
 */
#include "platform/raster/canvas.h"

#include <algorithm>
#include <cstdint>

namespace mavu {

Rect Covered(const DestRect& dest, Size size) {
  const auto clamp = [](std::int64_t v, int limit) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, limit));
  };
  // Both edges are clamped: x = -20, w = 50 covers 0 to 30.
  return {clamp(dest.x, size.width), clamp(dest.y, size.height), clamp(dest.x + dest.w, size.width),
          clamp(dest.y + dest.h, size.height)};
}

void Canvas::Reset(Size size, PixelFormat format) {
  next_ = Frame{size, format, {}, {}};
  last_ = next_;
  damage_.MarkWhole();
}

void Canvas::Draw(const SpriteDraw& draw) {
  const Rect area = Covered(draw.dest, next_.size);
  if (area.Empty() || !draw.image) return;
  damage_.Add(area);
  next_.draws.Add(draw);
}

const Frame& Canvas::EndFrame() {
  damage_.EndFrame(next_.size, next_.changed);
  // Copy before clearing, or the finished frame would lose its draws.
  last_ = next_;
  next_.draws.Clear();
  return last_;
}

}  // namespace mavu
