/*
 * Present stores its frame even while no presenter exists, so one that came early is shown by the
 * Repaint that ends Attach.
 */
#include "platform/x11/window_frames.h"

namespace mavu {

void WindowFrames::Attach(Display* display, Window window, Visual* visual, int depth) {
  presenter_ = std::make_unique<X11Presenter>(display, window, visual, depth);
  Repaint();
}

void WindowFrames::Present(const Frame& frame) {
  last_ = frame;
  if (presenter_) presenter_->Present(frame);
}

void WindowFrames::Repaint() {
  if (presenter_ && last_) presenter_->Present(WholeFrame(*last_));
}

}  // namespace mavu
