#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <bit>
#include <cstdint>
#include <utility>

namespace mavu::wayland {
namespace {

// The wl_shm format whose pixels, in memory, are the 32-bit words the saver
// draws: XRGB8888 is a little-endian word x:R:G:B.
constexpr std::uint32_t kFormat =
    std::endian::native == std::endian::little ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_BGRX8888;

const wl_buffer_listener kBufferListener = {
    [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->Released(); },
};

}  // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height,
                                             std::function<void()> released) {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<ShmBuffer> b(new ShmBuffer(width, height));
  b->released_ = std::move(released);
  b->bytes_ = b->Stride() * static_cast<std::size_t>(height);
  if (b->bytes_ > static_cast<std::size_t>(INT32_MAX)) return nullptr;  // more than wl_shm can share
  const int fd = memfd_create("mavu32-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  // A new file's bytes are zero: the buffer starts black.
  void* p = ftruncate(fd, static_cast<off_t>(b->bytes_)) == 0
                ? mmap(nullptr, b->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                : MAP_FAILED;
  if (p == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  b->pixels_ = static_cast<std::uint8_t*>(p);
  if (shm) {
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(b->bytes_));
    b->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(b->Stride()),
                                           kFormat);
    // The buffer keeps the memory shared; the pool is needed no longer.
    wl_shm_pool_destroy(pool);
    wl_buffer_add_listener(b->buffer_, &kBufferListener, b.get());
  }
  close(fd);
  return b;
}

ShmBuffer::~ShmBuffer() {
  // The compositor keeps its own mapping of a buffer it still holds.
  if (buffer_) wl_buffer_destroy(buffer_);
  if (pixels_) munmap(pixels_, bytes_);
}

Bitmap ShmBuffer::View(const Rect& area) {
  Bitmap view(PixelFormat::k32Bit);
  view.Wrap(Row(area.top) + static_cast<std::size_t>(area.left) * 4, area.Width(), area.Height(), Stride());
  return view;
}

}  // namespace mavu::wayland
