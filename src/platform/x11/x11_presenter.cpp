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
  scratch_ = Bitmap();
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

bool X11Presenter::Direct(PixelFormat format) const {
  return (format == PixelFormat::k32Bit && image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst &&
          image_->red_mask == 0xFF0000 && image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF) ||
         (format == PixelFormat::k8Bit && image_->bits_per_pixel == 8);
}

// Bytes a row of a piece `width` pixels wide takes: the image's row padding,
// which is also what the server assumes for a shared image of that width.
std::size_t X11Presenter::PieceStride(int width) const {
  const std::size_t pad = static_cast<std::size_t>(image_->bitmap_pad);
  const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(image_->bits_per_pixel);
  return (bits + pad - 1) / pad * pad / 8;
}

// Any other layout: each pixel's colour placed by the visual's masks, or
// the nearest palette index on a palette visual.
void X11Presenter::Convert(const Bitmap& from, XImage& piece) const {
  const unsigned long masks[3] = {piece.red_mask, piece.green_mask, piece.blue_mask};
  int shift[3], bits[3];
  for (int c = 0; c < 3; ++c) shift[c] = ShiftOf(masks[c]), bits[c] = BitsOf(masks[c]);
  for (int y = 0; y < from.Height(); ++y)
    for (int x = 0; x < from.Width(); ++x) {
      const Color col = from.Pixel(x, y);
      unsigned long v = 0;
      if (piece.depth == 8 && !masks[0]) {
        v = NearestIndex(col);
      } else {
        const unsigned ch[3] = {col >> 16 & 0xFF, col >> 8 & 0xFF, col & 0xFF};
        for (int c = 0; c < 3; ++c)
          v |= (static_cast<unsigned long>(ch[c]) >> (8 - std::min(bits[c], 8))) << shift[c];
      }
      XPutPixel(&piece, x, y, v);
    }
}

// The part `band` of the frame, drawn from its draws into `piece` of the
// staging image: straight in where the layouts agree (a view with the
// piece's padded rows, so that they fall where the server reads them),
// else through the scratch bitmap.
void X11Presenter::DrawPiece(const Frame& frame, const Rect& band, XImage& piece) {
  if (Direct(frame.format)) {
    Bitmap view(frame.format);
    view.Wrap(reinterpret_cast<std::uint8_t*>(piece.data), band.Width(), band.Height(),
              static_cast<std::size_t>(piece.bytes_per_line));
    DrawFramePiece(frame.draws.Span(), band, view);
    return;
  }
  if (scratch_.Format() != frame.format || scratch_.Width() < band.Width() ||
      scratch_.Height() < band.Height()) {
    scratch_ = Bitmap(frame.format);
    scratch_.SetSize(width_, image_->height);
  }
  Bitmap part = scratch_.View({0, 0, band.Width(), band.Height()});
  DrawFramePiece(frame.draws.Span(), band, part);
  Convert(part, piece);
}

// The staging image is written again from its start: the server must be done
// reading what it holds. A plain XPutImage has sent its pixels already.
void X11Presenter::Flush() {
  if (shm_ok_ && used_) XSync(display_, False);
  used_ = 0;
}

// Puts `area` through the staging image, packed behind the pieces already
// there, in bands of rows where it does not fit whole.
void X11Presenter::Put(const Frame& frame, const Rect& area) {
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
    DrawPiece(frame, band, piece);
    const unsigned w = static_cast<unsigned>(band.Width()), h = static_cast<unsigned>(rows);
    if (shm_ok_)
      XShmPutImage(display_, window_, gc_, &piece, 0, 0, band.left, band.top, w, h, False);
    else
      XPutImage(display_, window_, gc_, &piece, 0, 0, band.left, band.top, w, h);
    used_ += stride * h;
    top += rows;
  }
}

void X11Presenter::Present(const Frame& frame) {
  const Rect whole = frame.Whole();
  if (whole.Empty()) return;
  if (!image_ || frame.size.width != width_ || frame.size.height != height_)
    if (!Prepare(frame.size.width, frame.size.height)) return;
  used_ = 0;
  if (fresh_) {
    Put(frame, whole);  // the window has not shown this size yet
  } else {
    for (const Rect& area : frame.changed) {
      const Rect r = Intersection(area, whole);
      if (!r.Empty()) Put(frame, r);
    }
  }
  fresh_ = false;
  // The staging image is written again next frame: the server must be done with it.
  XSync(display_, False);
}

}  // namespace mavu
