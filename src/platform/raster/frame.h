// A frame as a value: what one monitor's screen shows after a tick, and where
// it differs from the tick before. Every frame is black with at most
// kMaxDraws pictures drawn on it in order, so its draws say what any of its
// pixels is: a surface draws the pixels it needs when it needs them
// (DrawFramePiece, sprite_draw.h), and nobody keeps an image of the screen.
// A frame holds no pixels and never allocates; a surface keeps the frame it
// showed last by copying it (about 1.3 KB).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/raster/bitmap.h"
#include "platform/raster/sprite_draw.h"

namespace mavu {

// A width and a height in pixels.
struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Up to N values kept in place, in the order added.
template <class T, std::size_t N>
class FixedList {
 public:
  static constexpr std::size_t kCapacity = N;

  // Appends `value`; false, and nothing appended, when the list is full.
  bool Add(const T& value) {
    if (count_ == N) return false;
    items_[count_++] = value;
    return true;
  }
  void Clear() { count_ = 0; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + count_; }
  std::span<const T> Span() const { return {items_.data(), count_}; }

 private:
  std::array<T, N> items_{};
  std::size_t count_ = 0;
};

struct Frame {
  // A saver frame draws each of its at most ten pictures once.
  static constexpr std::size_t kMaxDraws = 16;
  // The areas of the frame before and of this one, where none were joined.
  static constexpr std::size_t kMaxChanged = 2 * kMaxDraws;

  // The screen's size in pixels (device pixels, whatever the desktop's scale).
  Size size;
  // The pixels' format: PixelFormat::k32Bit (one 32-bit word 0x00RRGGBB a
  // pixel) everywhere but on a palette display, where it is k8Bit (indices
  // into DevicePalette()). The pictures are in it too.
  PixelFormat format = PixelFormat::k32Bit;
  // The frame: black, then these pictures in order, each covering those
  // before it. Clipped to the frame by whoever draws them.
  FixedList<SpriteDraw, kMaxDraws> draws;
  // Where this frame differs from the frame its scene made before: boxes
  // inside the frame, none empty, none overlapping another. The whole frame,
  // as one box, for the first frame and the first after the scene's screen
  // was made anew (a new size or format).
  FixedList<Rect, kMaxChanged> changed;

  Rect Whole() const { return {0, 0, size.width, size.height}; }
};

// `frame` to be shown whole: its changed areas become the whole frame. For a
// surface that did not show the frame before it (a window that just came up,
// a window whose contents were lost).
Frame WholeFrame(Frame frame);

}  // namespace mavu
