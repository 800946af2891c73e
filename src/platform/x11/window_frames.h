// What both kinds of saver window do with frames: they hand them to an
// X11Presenter while the window is up, and keep the last one, so a window
// that comes up, or that the server asks to repaint, shows it again.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <span>

#include "platform/raster/bitmap.h"
#include "platform/x11/x11_presenter.h"

namespace mavu {

class WindowFrames {
 public:
  // The window is up: frames go to it from now on, the last one at once.
  void Attach(Display* display, Window window, Visual* visual, int depth);
  // The window goes: frames are only kept until it is up again.
  void Detach() { presenter_.reset(); }

  // As Surface::Present. `frame` must outlive its being the last frame.
  void Present(const Bitmap& frame);
  void Present(const Bitmap& frame, std::span<const Rect> changed);
  // The last frame again, whole (the window's contents were lost).
  void Repaint();
  // As Surface::DrawsOnDemand.
  bool DrawsOnDemand(const Bitmap& frame);

 private:
  std::unique_ptr<X11Presenter> presenter_;
  const Bitmap* last_frame_ = nullptr;
};

}  // namespace mavu
