/*
 * Converts a bitmap to the pixel layout of the window's visual and puts it on the window area by
 * area. Present clips each changed area, has Convert write it into one XImage kept between calls,
 * and sends it from there. Prepare rebuilds that image when the frame size changes, falling back
 * from a shared segment to heap memory, and shm_ok_ records which of the two Release must undo.
 * Direct and Convert read image_, so Prepare has to succeed first.
 */
#include "platform/x11_presenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/damage.h"
#include "platform/palette.h"
#include "platform/x11_window.h"

namespace mavu {
namespace {

// Position of the mask's lowest set bit: 0xF800 gives 11. An empty mask gives 0 instead of looping
// forever.
int ShiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

// Counts set bits, which is a channel's width when its mask is contiguous: 0x7E0 gives 6.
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
    // The server handles the detach before this side unmaps the segment.
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    // The pixels went with the segment, so the image must not hold on to them when it is
    // destroyed.
    image_->data = nullptr;
  }
  XDestroyImage(image_);
  image_ = nullptr;
  shm_ok_ = false;
}

bool X11Presenter::Prepare(int width, int height) {
  if (image_ && image_->width == width && image_->height == height) return true;
  Release();
  if (XShmQueryExtension(display_)) {
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &shm_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image_) {
      shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                          IPC_CREAT | 0600);
      // A failed shmget yields the same -1 pointer as a failed shmat, so one test covers both.
      void* addr = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (addr != reinterpret_cast<void*>(-1)) {
        shm_.shmaddr = image_->data = static_cast<char*>(addr);
        shm_.readOnly = False;
        {
          // A server on another machine refuses the attach.
          x11::ErrorTrap trap(display_);
          XShmAttach(display_, &shm_);
          // Failed() syncs, so the server has attached or refused before the segment is marked for
          // removal.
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
    }
  }
  if (!image_) {
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image_) return false;
    // Heap memory from calloc, since XDestroyImage frees it along with the image.
    image_->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image_->bytes_per_line),
                                                  static_cast<std::size_t>(height)));
    if (!image_->data) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
  }
  return true;
}

// True when rows can be copied byte for byte. For 32-bit frames these masks with LSBFirst put
// blue, green and red in ascending bytes; an 8-bit frame needs only 8-bit pixels.
bool X11Presenter::Direct(const Bitmap& frame) const {
  return (frame.Format() == PixelFormat::k32Bit && image_->bits_per_pixel == 32 &&
          image_->byte_order == LSBFirst && image_->red_mask == 0xFF0000 &&
          image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF) ||
         (frame.Format() == PixelFormat::k8Bit && image_->bits_per_pixel == 8);
}

std::uint8_t* X11Presenter::SharedFrameBuffer(const Bitmap& frame) {
  // Prepare runs before Direct, which reads image_. The strides must match too, because a frame
  // drawn in place spaces its rows by its own stride.
  if (frame.Empty() || !Prepare(frame.Width(), frame.Height()) || !shm_ok_ || !Direct(frame) ||
      static_cast<std::size_t>(image_->bytes_per_line) != frame.Stride())
    return nullptr;
  return reinterpret_cast<std::uint8_t*>(image_->data);
}

void X11Presenter::Convert(const Bitmap& frame, const Rect& area) {
  if (frame.Bits() == reinterpret_cast<const std::uint8_t*>(image_->data)) return;  // drawn in place
  if (Direct(frame)) {
    const std::size_t pixel_bytes = frame.Format() == PixelFormat::k32Bit ? 4 : 1;
    // For a 32-bit area from left 10 to right 30, the offset is 40 bytes and each row copies 80.
    const std::size_t offset = static_cast<std::size_t>(area.left) * pixel_bytes;
    const std::size_t row_bytes = static_cast<std::size_t>(area.Width()) * pixel_bytes;
    for (int y = area.top; y < area.bottom; ++y)
      std::memcpy(image_->data + static_cast<std::size_t>(y) * image_->bytes_per_line + offset,
                  frame.Row(y) + offset, row_bytes);
    return;
  }
  // Any other true-colour layout: place each channel by the visual's masks.
  const unsigned long masks[3] = {image_->red_mask, image_->green_mask, image_->blue_mask};
  int shift[3], bits[3];
  for (int c = 0; c < 3; ++c) shift[c] = ShiftOf(masks[c]), bits[c] = BitsOf(masks[c]);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const Color col = frame.Pixel(x, y);
      unsigned long v = 0;
      // A zero red mask at depth 8 means the pixels are palette indices, not channels.
      if (image_->depth == 8 && !masks[0]) {
        v = NearestIndex(col);
      } else {
        // With masks 0xF800, 0x7E0 and 0x1F, colour 0xFF8040 becomes 31 << 11 | 32 << 5 | 8, which
        // is 0xFC08.
        const unsigned ch[3] = {col >> 16 & 0xFF, col >> 8 & 0xFF, col & 0xFF};
        for (int c = 0; c < 3; ++c)
          v |= (static_cast<unsigned long>(ch[c]) >> (8 - std::min(bits[c], 8))) << shift[c];
      }
      XPutPixel(image_, x, y, v);
    }
}

void X11Presenter::Present(const Bitmap& frame) {
  const Rect whole{0, 0, frame.Width(), frame.Height()};
  Present(frame, std::span(&whole, 1));
}

void X11Presenter::Present(const Bitmap& frame, std::span<const Rect> changed) {
  if (frame.Empty()) return;
  // Worked out before Prepare, which makes the sizes match and would hide that the image is new.
  const bool fresh = !image_ || image_->width != frame.Width() || image_->height != frame.Height();
  if (!Prepare(frame.Width(), frame.Height())) return;
  const Rect whole{0, 0, frame.Width(), frame.Height()};
  if (fresh) changed = std::span(&whole, 1);
  for (const Rect& area : changed) {
    // Clipping keeps Convert inside the buffers: in a frame 100 wide, an area from 90 to 120
    // becomes 90 to 100.
    const Rect r = Intersection(area, whole);
    if (r.Empty()) continue;
    Convert(frame, r);
    const unsigned w = static_cast<unsigned>(r.Width()), h = static_cast<unsigned>(r.Height());
    if (shm_ok_)
      XShmPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top, w, h, False);
    else
      XPutImage(display_, window_, gc_, image_, r.left, r.top, r.left, r.top, w, h);
  }
  // The shared image is written again next frame: the server must be done with it.
  XSync(display_, False);
}

}  // namespace mavu
