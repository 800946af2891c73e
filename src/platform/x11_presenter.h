// Copies finished frames into an X window. Uses a shared-memory image
// (MIT-SHM) when the display offers it, so the server reads the frame without
// it crossing the socket, and a plain XPutImage otherwise.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <span>

#include "platform/bitmap.h"

namespace mavu {

class X11Presenter {
 public:
  X11Presenter(Display* display, Window window, Visual* visual, int depth);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Shows `frame` at the window's top-left corner and waits for the server.
  void Present(const Bitmap& frame);
  // Shows only the areas `changed` of `frame` (the window shows the rest of
  // it already). A window whose image is new gets the whole frame.
  void Present(const Bitmap& frame, std::span<const Rect> changed);
  // The shared-memory image's pixels, when frames of `frame`'s size and
  // format can be drawn straight into it (then Present copies nothing);
  // nullptr otherwise. Valid until the size changes or the presenter goes.
  std::uint8_t* SharedFrameBuffer(const Bitmap& frame);
  bool UsesSharedMemory() const { return shm_ok_; }

 private:
  bool Prepare(int width, int height);
  void Release();
  void Convert(const Bitmap& frame, const Rect& area);
  bool Direct(const Bitmap& frame) const;

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shm_ok_ = false;
};

}  // namespace mavu
