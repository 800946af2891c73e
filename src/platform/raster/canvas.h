// What a scene's sprites draw into: a screen of a size and pixel format that
// keeps the pictures drawn on the frame under way, not pixels. EndFrame hands
// the frame out as a value (frame.h), with the areas where it differs from
// the frame before; a surface draws its pixels from it.
#pragma once

#include "platform/raster/damage.h"
#include "platform/raster/frame.h"
#include "platform/raster/sprite_draw.h"

namespace mavu {

class Canvas {
 public:
  // A black screen of `size` and `format`: the frame shown last is black,
  // and the next one is shown whole.
  void Reset(Size size, PixelFormat format);

  Size size() const { return next_.size; }
  int Width() const { return next_.size.width; }
  int Height() const { return next_.size.height; }
  PixelFormat Format() const { return next_.format; }

  // Draws a picture on the frame under way, over those drawn before it. A
  // draw that covers no part of the screen is left out, and so is one past
  // Frame::kMaxDraws (a saver frame draws at most ten).
  void Draw(const SpriteDraw& draw);
  // The frame under way, finished; the next one starts black. It stays
  // until the next EndFrame or Reset.
  const Frame& EndFrame();
  // The frame finished last (black before the first), to be shown whole.
  Frame LastFrame() const { return WholeFrame(last_); }

 private:
  Damage damage_;
  Frame next_;  // size, format and the draws so far
  Frame last_;
};

// The part of a screen of `size` that `dest` covers.
Rect Covered(const DestRect& dest, Size size);

}  // namespace mavu
