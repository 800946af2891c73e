// One buffer of a window's pixels in shared memory, which the compositor
// reads the window's contents from. Its pixels are laid out as the saver's
// 32-bit frames (a word 0x00RRGGBB a pixel, rows one after the other), so
// frames are drawn straight into it. Once attached to a surface the
// compositor holds it until it sends a release: until then nothing may
// write to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/raster/bitmap.h"

struct wl_buffer;
struct wl_shm;

namespace mavu::wayland {

class ShmBuffer {
 public:
  // A black width x height buffer; nullptr when the memory cannot be had.
  // Without `shm` (tests) the buffer is memory only, never handed over.
  // `released` runs when the compositor lets go of the buffer.
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height,
                                           std::function<void()> released = {});
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* handle() const { return buffer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * 4; }
  std::uint8_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * Stride(); }
  const std::uint8_t* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * Stride(); }
  // The part `area` of the pixels as a bitmap to draw into; `area` must lie
  // inside the buffer.
  Bitmap View(const Rect& area);

  // Whether the compositor holds the buffer: from its attachment to a
  // surface until the compositor releases it.
  bool Held() const { return held_; }
  void Attached() { held_ = true; }
  void Released() {
    held_ = false;
    if (released_) released_();
  }

 private:
  ShmBuffer(int width, int height) : width_(width), height_(height) {}

  int width_, height_;
  std::uint8_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  wl_buffer* buffer_ = nullptr;
  bool held_ = false;
  std::function<void()> released_;
};

}  // namespace mavu::wayland
