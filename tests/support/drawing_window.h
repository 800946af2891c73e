// A stand-in for a saver window that draws the frames it is shown from their
// draws into memory it is given (the put to a server left out): each changed
// area at the start of that memory, one after the other, as the X presenter
// does into its staging image; or, given the rows' stride of a whole screen
// there, each area at its place on that screen. It counts the times it is
// asked to show the pointer again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster/bitmap.h"
#include "platform/raster/frame.h"
#include "platform/raster/sprite_draw.h"
#include "platform/raster/surface.h"

namespace mavu::test {

class DrawingWindow : public Surface {
 public:
  // `memory` must hold the largest area drawn (the whole frame, at 4 bytes a
  // pixel), or the whole screen when `screen_stride` is given.
  explicit DrawingWindow(std::uint8_t* memory, std::size_t screen_stride = 0)
      : memory_(memory), screen_stride_(screen_stride) {}
  void Show() override {}
  void Hide() override {}
  void Present(const Frame& frame) override {
    for (const Rect& area : frame.changed) {
      Bitmap view(frame.format);
      if (screen_stride_ == 0) {
        view.Wrap(memory_, area.Width(), area.Height(), BitmapBytes(frame.format, area.Width(), 1));
      } else {
        const std::size_t offset = static_cast<std::size_t>(area.top) * screen_stride_ +
                                   BitmapBytes(frame.format, area.left, 1);
        view.Wrap(memory_ + offset, area.Width(), area.Height(), screen_stride_);
      }
      DrawFramePiece(frame.draws.Span(), area, view);
    }
  }
  void RestorePointer() override { ++pointer_restores; }

  int pointer_restores = 0;

 private:
  std::uint8_t* memory_;
  std::size_t screen_stride_;
};

}  // namespace mavu::test
