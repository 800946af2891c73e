// The parts of a screen that frames change. Every frame is black with the
// sprites drawn afresh on it, so a frame only differs from the one before
// where that one drew (which turns black) and where it draws now. Showing
// those areas alone keeps the screen exactly as showing everything would,
// at the cost of the pictures rather than of the screen's size.
// Fixed capacity: a frame's bookkeeping never allocates.
#pragma once

#include <array>

#include "platform/raster/bitmap.h"
#include "platform/raster/frame.h"

namespace mavu {

class Damage {
 public:
  // Areas kept per frame, one a draw; a frame with more counts as changing
  // everything.
  static constexpr int kCapacity = static_cast<int>(Frame::kMaxDraws);

  // The next frame changes the whole screen: the first one, and the one
  // after the screen was made anew.
  void MarkWhole();
  // Records an area this frame draws in, which the caller clips to the
  // screen; an empty one is not kept.
  void Add(const Rect& area);
  // Ends the frame: `changed` becomes the areas it changed on a screen of
  // `size` (the frame before's and its own), boxes joined where they overlap
  // or where one box costs about what the two do; the whole screen when
  // everything counts as changed. Its areas become the frame before's.
  void EndFrame(Size size, FixedList<Rect, Frame::kMaxChanged>& changed);

 private:
  std::array<Rect, kCapacity> drawn_{};
  std::array<Rect, kCapacity> last_{};
  std::array<Rect, 2 * kCapacity> boxes_{};
  int drawn_count_ = 0;
  int last_count_ = 0;
  bool overflow_ = false;
  bool whole_ = true;
};

// The smallest rectangle holding both.
Rect BoundingBox(const Rect& a, const Rect& b);
// Their common part (empty when they do not meet).
Rect Intersection(const Rect& a, const Rect& b);

}  // namespace mavu
