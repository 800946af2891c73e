// What both kinds of saver window do with frames: they hand them to an
// X11Presenter while the window is up, and keep the last one, so a window
// that comes up, or that the server asks to repaint, shows it again.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>

#include "platform/raster/frame.h"
#include "platform/x11/x11_presenter.h"

namespace mavu {

class WindowFrames {
 public:
  // The window is up: frames go to it from now on, the last one at once.
  void Attach(Display* display, Window window, Visual* visual, int depth);
  // The window goes: frames are only kept until it is up again.
  void Detach() { presenter_.reset(); }

  // As Surface::Present.
  void Present(const Frame& frame);
  // The last frame again, whole (the window's contents were lost).
  void Repaint();

 private:
  std::unique_ptr<X11Presenter> presenter_;
  std::optional<Frame> last_;
};

}  // namespace mavu
