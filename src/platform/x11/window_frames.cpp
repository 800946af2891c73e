#include "platform/x11/window_frames.h"

namespace mavu {

void WindowFrames::Attach(Display* display, Window window, Visual* visual, int depth) {
  presenter_ = std::make_unique<X11Presenter>(display, window, visual, depth);
  Repaint();
}

void WindowFrames::Present(const Bitmap& frame) {
  last_frame_ = &frame;
  if (presenter_) presenter_->Present(frame);
}

void WindowFrames::Present(const Bitmap& frame, std::span<const Rect> changed) {
  last_frame_ = &frame;
  if (presenter_) presenter_->Present(frame, changed);
}

void WindowFrames::Repaint() {
  if (presenter_ && last_frame_) presenter_->Present(*last_frame_);
}

bool WindowFrames::DrawsOnDemand(const Bitmap& frame) {
  return presenter_ && presenter_->DrawsOnDemand(frame);
}

}  // namespace mavu
