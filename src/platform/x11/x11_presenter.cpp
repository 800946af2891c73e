#include "platform/x11/x11_presenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/raster/damage.h"
#include "platform/raster/palette.h"
#include "platform/raster/sprite_draw.h"
#include "platform/x11/x11_window.h"

namespace mavu {
namespace {

int ShiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

int BitsOf(unsigned long mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += mask & 1;
  return n;
}

}  // namespace

X11Presenter::X11Presenter(Display* display, Window window, Visual* visual, int depth)
    : display_(display), window_(window), visual_(visual), depth_(depth) {
  gc_ = XCreateGC(display_, window_, 0, nullptr);
}

X11Presenter::~X11Presenter() {
  Release();
  if (gc_) XFreeGC(display_, gc_);
}

void X11Presenter::Release() {
  if (!image_) return;
  if (shm_ok_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
  } else {
    std::free(image_->data);
  }
  image_->data = nullptr;
  XDestroyImage(image_);
  image_ = nullptr;
  shm_ok_ = false;
  used_ = 0;
  width_ = height_ = 0;
}

// As many whole rows of a `height`-row frame as kStagingBytes holds (one at
// least); the image's height becomes that.
void X11Presenter::FitRows(int height) {
  const std::size_t row_bytes = static_cast<std::size_t>(image_->bytes_per_line);
  image_->height = static_cast<int>(
      std::clamp<std::size_t>(kStagingBytes / row_bytes, 1, static_cast<std::size_t>(height)));
}

bool X11Presenter::MakeShared(int width, int height) {
  image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
                           static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image_) return false;
  FitRows(height);
  shm_.shmid = shmget(IPC_PRIVATE, StagingBytes(), IPC_CREAT | 0600);
  void* addr = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (addr != reinterpret_cast<void*>(-1)) {
    shm_.shmaddr = image_->data = static_cast<char*>(addr);
    shm_.readOnly = False;
    {
      // A server on another machine refuses the attach.
      x11::ErrorTrap trap(display_);
      XShmAttach(display_, &shm_);
      shm_ok_ = !trap.Failed();
    }
    // Marked for removal now: it goes away with the last detach, even
    // when the process is killed.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!shm_ok_) shmdt(addr);
  } else if (shm_.shmid >= 0) {
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  if (!shm_ok_) {
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  return shm_ok_;
}

// A staging image for frames of this size, shared with the server when it can be.
bool X11Presenter::Prepare(int width, int height) {
  Release();
  if (!(XShmQueryExtension(display_) && MakeShared(width, height))) {
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image_) return false;
    FitRows(height);
    image_->data = static_cast<char*>(std::malloc(StagingBytes()));
    if (!image_->data) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
  }
  width_ = width;
  height_ = height;
  fresh_ = true;
  return true;
}

bool X11Presenter::Direct(const Bitmap& frame) const {
  return (frame.Format() == PixelFormat::k32Bit && image_->bits_per_pixel == 32 &&
          image_->byte_order == LSBFirst && image_->red_mask == 0xFF0000 &&
          image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF) ||
         (frame.Format() == PixelFormat::k8Bit && image_->bits_per_pixel == 8);
}

bool X11Presenter::DrawsOnDemand(const Bitmap& frame) {
  if (frame.Empty()) return false;
  if (!image_ || frame.Width() != width_ || frame.Height() != height_)
    if (!Prepare(frame.Width(), frame.Height())) return false;
  return Direct(frame);
}

// Bytes a row of a piece `width` pixels wide takes: the image's row padding,
// which is also what the server assumes for a shared image of that width.
std::size_t X11Presenter::PieceStride(int width) const {
  const std::size_t pad = static_cast<std::size_t>(image_->bitmap_pad);
  const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(image_->bits_per_pixel);
  return (bits + pad - 1) / pad * pad / 8;
}

void X11Presenter::Convert(const Bitmap& frame, const Rect& area, XImage& piece) const {
  if (Direct(frame)) {
    const std::size_t pixel_bytes = frame.Format() == PixelFormat::k32Bit ? 4 : 1;
    const std::size_t offset = static_cast<std::size_t>(area.left) * pixel_bytes;
    const std::size_t row_bytes = static_cast<std::size_t>(area.Width()) * pixel_bytes;
    for (int y = area.top; y < area.bottom; ++y)
      std::memcpy(piece.data + static_cast<std::size_t>(y - area.top) * piece.bytes_per_line,
                  frame.Row(y) + offset, row_bytes);
    return;
  }
  // Any other true-colour layout: place each channel by the visual's masks.
  const unsigned long masks[3] = {piece.red_mask, piece.green_mask, piece.blue_mask};
  int shift[3], bits[3];
  for (int c = 0; c < 3; ++c) shift[c] = ShiftOf(masks[c]), bits[c] = BitsOf(masks[c]);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const Color col = frame.Pixel(x, y);
      unsigned long v = 0;
      if (piece.depth == 8 && !masks[0]) {
        v = NearestIndex(col);
      } else {
        const unsigned ch[3] = {col >> 16 & 0xFF, col >> 8 & 0xFF, col & 0xFF};
        for (int c = 0; c < 3; ++c)
          v |= (static_cast<unsigned long>(ch[c]) >> (8 - std::min(bits[c], 8))) << shift[c];
      }
      XPutPixel(&piece, x - area.left, y - area.top, v);
    }
}

// The staging image is written again from its start: the server must be done
// reading what it holds. A plain XPutImage has sent its pixels already.
void X11Presenter::Flush() {
  if (shm_ok_ && used_) XSync(display_, False);
  used_ = 0;
}

// Puts `area` through the staging image, packed behind the pieces already
// there, in bands of rows where it does not fit whole.
void X11Presenter::Put(const Bitmap& frame, const Rect& area) {
  const std::size_t stride = PieceStride(area.Width());
  const std::size_t capacity = StagingBytes();
  for (int top = area.top; top < area.bottom;) {
    int rows = static_cast<int>(std::min<std::size_t>(area.bottom - top, (capacity - used_) / stride));
    if (rows == 0) {
      Flush();
      continue;
    }
    const Rect band{area.left, top, area.right, top + rows};
    XImage piece = *image_;
    piece.data = image_->data + used_;
    piece.width = band.Width();
    piece.height = rows;
    piece.bytes_per_line = static_cast<int>(stride);
    if (frame.Bits()) {
      Convert(frame, band, piece);
    } else {
      // A frame without pixels is drawn here, piece by piece, from its draws.
      // The view is as wide as the piece's padded rows, so that its rows
      // fall where the server reads them.
      Bitmap view(frame.Format());
      view.Wrap(reinterpret_cast<std::uint8_t*>(piece.data),
                static_cast<int>(stride * 8 / static_cast<std::size_t>(piece.bits_per_pixel)), rows);
      DrawFramePiece(frame.DamageLog()->Shown(), band, view);
    }
    const unsigned w = static_cast<unsigned>(band.Width()), h = static_cast<unsigned>(rows);
    if (shm_ok_)
      XShmPutImage(display_, window_, gc_, &piece, 0, 0, band.left, band.top, w, h, False);
    else
      XPutImage(display_, window_, gc_, &piece, 0, 0, band.left, band.top, w, h);
    used_ += stride * h;
    top += rows;
  }
}

void X11Presenter::Present(const Bitmap& frame) {
  const Rect whole{0, 0, frame.Width(), frame.Height()};
  Present(frame, std::span(&whole, 1));
}

void X11Presenter::Present(const Bitmap& frame, std::span<const Rect> changed) {
  if (frame.Empty()) return;
  // A frame without pixels can only be drawn here from its draws.
  if (!frame.Bits() && !(frame.DamageLog() && DrawsOnDemand(frame))) return;
  const Rect whole{0, 0, frame.Width(), frame.Height()};
  if (!image_ || frame.Width() != width_ || frame.Height() != height_)
    if (!Prepare(frame.Width(), frame.Height())) return;
  if (fresh_) changed = std::span(&whole, 1);  // the window has not shown this size yet
  fresh_ = false;
  used_ = 0;
  for (const Rect& area : changed) {
    const Rect r = Intersection(area, whole);
    if (!r.Empty()) Put(frame, r);
  }
  // The staging image is written again next frame: the server must be done with it.
  XSync(display_, False);
}

}  // namespace mavu
