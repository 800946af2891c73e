// The parts of a surface that frames change. Every frame the sprites are
// drawn afresh on black, and nothing but sprites is ever drawn, so a frame
// only changes the places where the frame before drew (they turn black) and
// the places where it draws now. Clearing the first and showing both keeps
// the surface and the screen exactly as clearing and showing everything
// would, at the cost of the pictures rather than of the screen's size.
// It also keeps what each frame drew, so that a surface without pixels of
// its own can be shown from its draws (sprite_draw.h).
// Fixed capacity: recording a frame never allocates.
#pragma once

#include <array>
#include <span>

#include "platform/raster/bitmap.h"
#include "platform/raster/sprite_draw.h"

namespace mavu {

class Damage {
 public:
  // Draws kept per frame; a frame with more counts as changing everything
  // and cannot be shown from its draws, so a caller that does keeps below it.
  static constexpr int kCapacity = 16;

  // The next frame clears and shows the whole surface: the first one, and
  // the one after the surface was made anew (black: no draws are shown).
  void MarkWhole();
  // Records a draw of this frame and the area it covers, which the caller
  // clips to the surface; a draw that covers nothing is not kept.
  void Add(const Rect& area, const SpriteDraw& draw = {});
  // Makes black the areas the frame before drew in (joined like Changed's,
  // so overlapping pictures are cleared once): afterwards the whole surface
  // is black. A surface without pixels has nothing to clear.
  void ClearDrawn(Bitmap& surface);
  // The areas this frame changed (the frame before's and this one's), boxes
  // joined where they overlap or where one box costs about what the two do.
  // The whole surface when everything counts as changed. They stay valid
  // until the next call, EndFrame included.
  std::span<const Rect> Changed(const Bitmap& surface);
  // This frame's areas become the frame before's, and its draws the ones
  // Shown gives.
  void EndFrame();
  // The draws of the last frame ended, in order: on black, they are what the
  // surface shows.
  std::span<const SpriteDraw> Shown() const {
    return {shown_.data(), static_cast<std::size_t>(last_count_)};
  }

 private:
  std::array<Rect, kCapacity> drawn_{};
  std::array<Rect, kCapacity> last_{};
  std::array<SpriteDraw, kCapacity> draws_{};
  std::array<SpriteDraw, kCapacity> shown_{};
  std::array<Rect, kCapacity> cleared_{};
  std::array<Rect, 2 * kCapacity> changed_{};
  int drawn_count_ = 0;
  int last_count_ = 0;
  bool overflow_ = false;
  bool clear_whole_ = true;
  bool show_whole_ = true;
};

// The smallest rectangle holding both.
Rect BoundingBox(const Rect& a, const Rect& b);
// Their common part (empty when they do not meet).
Rect Intersection(const Rect& a, const Rect& b);

}  // namespace mavu
