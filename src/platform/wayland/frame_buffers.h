// The buffers one window's frames are drawn into: at most two, taking turns,
// so that the next frame is drawn while the compositor still reads the one
// before. A buffer the compositor holds is never written. Each buffer knows
// where it lags behind the newest frame and catches up by copying those
// areas from the buffer that holds it; then only the frame's changed areas
// are drawn, from its draws, and only they are reported as damage.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/raster/frame.h"
#include "platform/wayland/shm_buffer.h"

struct wl_shm;

namespace mavu::wayland {

class FrameBuffers {
 public:
  // Buffers shared with the compositor through `shm` (none: memory only,
  // for tests); `released` runs when the compositor lets go of one.
  explicit FrameBuffers(wl_shm* shm, std::function<void()> released = {})
      : shm_(shm), released_(std::move(released)) {}

  // Draws `frame` (32-bit) into a buffer the compositor does not hold and
  // gives that buffer; nullptr when it holds both (or memory ran out): the
  // frame's changes are then owed, and drawn with the next frame. A frame
  // of a new size (the first one too) changes everything.
  ShmBuffer* Draw(const Frame& frame);
  // Where the buffer Draw gave last differs from the one given before it:
  // what the surface is told is damaged.
  std::span<const Rect> Damage() const { return pending_; }
  // Whether changes are owed to the compositor: Draw could give no buffer.
  bool Owed() const { return !owed_.empty(); }
  // Lets go of the buffers: the next frame is drawn whole into a new one
  // (its surface is gone).
  void Reset();
  // How many buffers exist (at most two).
  int Count() const;

 private:
  struct Slot {
    std::unique_ptr<ShmBuffer> buffer;
    std::vector<Rect> behind;  // where it differs from the newest frame
  };
  Slot* Choose(int width, int height);
  void CatchUp(Slot& slot);

  wl_shm* shm_;
  std::function<void()> released_;
  std::array<Slot, 2> slots_;
  Slot* front_ = nullptr;  // the slot holding the newest frame drawn
  std::vector<Rect> owed_;
  std::vector<Rect> pending_;
};

}  // namespace mavu::wayland
