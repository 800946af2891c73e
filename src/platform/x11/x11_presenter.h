// Copies finished frames into an X window. The areas to show are packed, row
// after row, into a small staging image and put from there: shared memory
// (MIT-SHM) when the display offers it, so the server reads the pixels
// without them crossing the socket, and a plain XPutImage otherwise. A frame
// with pixels of its own is copied in; a frame without is drawn in, area by
// area, from its draws, so that neither side holds a frame the size of the
// screen.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <span>

#include "platform/raster/bitmap.h"

namespace mavu {

class X11Presenter {
 public:
  // What the staging image holds at most (at least one whole row of the
  // frame). Small, so that a frame's pixels sit in a few pages on both
  // sides, however large the screen: on the virtual machines we measured,
  // every page a process has mapped adds to the cost of each wake-up.
  static constexpr std::size_t kStagingBytes = std::size_t{2} << 20;

  X11Presenter(Display* display, Window window, Visual* visual, int depth);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Shows `frame` at the window's top-left corner and waits for the server.
  void Present(const Bitmap& frame);
  // Shows only the areas `changed` of `frame` (the window shows the rest of
  // it already). A frame of a size not shown before goes whole.
  void Present(const Bitmap& frame, std::span<const Rect> changed);
  // Whether frames like `frame` (its size and format) can be shown without
  // pixels of their own: the window's pixels are laid out as the frame's, so
  // each area is drawn straight into the staging image from the draws that
  // frame.DamageLog() last ended a frame with (Damage::Shown).
  bool DrawsOnDemand(const Bitmap& frame);
  bool UsesSharedMemory() const { return shm_ok_; }

 private:
  bool Prepare(int width, int height);
  bool MakeShared(int width, int height);
  void FitRows(int height);
  std::size_t StagingBytes() const {
    return static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height);
  }
  void Release();
  void Put(const Bitmap& frame, const Rect& area);
  void Flush();
  void Convert(const Bitmap& frame, const Rect& area, XImage& piece) const;
  bool Direct(const Bitmap& frame) const;
  std::size_t PieceStride(int width) const;

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;  // the staging image: as wide as the frame, some rows of it
  XShmSegmentInfo shm_{};
  bool shm_ok_ = false;
  int width_ = 0, height_ = 0;  // the frame size the staging image is for, the one the window shows
  bool fresh_ = false;          // the window has not been shown a frame of that size yet
  std::size_t used_ = 0;  // staging bytes holding pieces the server may not have read yet
};

}  // namespace mavu
