// A surface with no display behind it: it draws the frames it is given into
// a bitmap of the screen's size, the changed areas of each, as a window
// would show them. For tests and benchmarks, which look at its pixels, and
// for any place that needs a frame as pixels.
#pragma once

#include "platform/raster/bitmap.h"
#include "platform/raster/surface.h"

namespace mavu {

class HeadlessSurface : public Surface {
 public:
  // `listener` hears the events a test sends through Listener(); it may be none.
  explicit HeadlessSurface(SurfaceListener* listener = nullptr) : listener_(listener) {}

  void Show() override { shown_ = true; }
  void Hide() override { shown_ = false; }
  // Draws frame.changed, or the whole frame when the screen has another
  // size or format (it is made anew for it).
  void Present(const Frame& frame) override;

  // What the screen shows: black until the first frame.
  const Bitmap& Screen() const { return screen_; }
  bool Shown() const { return shown_; }
  // Where a window would report its input and its resizes.
  SurfaceListener* Listener() const { return listener_; }

 private:
  Bitmap screen_;
  SurfaceListener* listener_;
  bool shown_ = false;
};

}  // namespace mavu
