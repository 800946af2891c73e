// Puts frames into an X window. Each area to show is drawn from the frame's
// draws into a small staging image, packed row after row behind the areas
// before it, and put from there: shared memory (MIT-SHM) when the display
// offers it, so the server reads the pixels without them crossing the
// socket, and a plain XPutImage otherwise. Where the window's pixels are laid
// out as the frame's (32-bit words 0x00RRGGBB in LSBFirst order, or 8-bit
// palette indices), the areas are drawn straight into the staging image;
// otherwise into a scratch bitmap of a few rows in the frame's format, and
// converted from there. Neither side holds an image the size of the screen.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

#include "platform/raster/bitmap.h"
#include "platform/raster/frame.h"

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

  // Shows the areas frame.changed of `frame` at the window's top-left
  // corner (the window shows the rest of it already), and waits for the
  // server. A frame of a size the window has not shown yet goes whole.
  void Present(const Frame& frame);
  bool UsesSharedMemory() const { return shm_ok_; }

 private:
  bool Prepare(int width, int height);
  bool MakeShared(int width, int height);
  void FitRows(int height);
  std::size_t StagingBytes() const {
    return static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height);
  }
  void Release();
  void Put(const Frame& frame, const Rect& area);
  void Flush();
  void DrawPiece(const Frame& frame, const Rect& band, XImage& piece);
  void Convert(const Bitmap& from, XImage& piece) const;
  bool Direct(PixelFormat format) const;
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
  // Where pieces are drawn to be converted: as wide as the frame, as many
  // rows as the staging image.
  Bitmap scratch_;
};

}  // namespace mavu
