// A stand-in for a saver window that draws the frames it is shown from their
// draws, as the X presenter does into its staging image: each changed area
// of a frame without pixels is drawn into the memory it is given (the put to
// the server left out). Frames with pixels of their own are taken as shown.
// It counts the times it is asked to show the pointer again.
#pragma once

#include <cstdint>
#include <span>

#include "platform/raster/bitmap.h"
#include "platform/raster/damage.h"
#include "platform/raster/sprite_draw.h"
#include "platform/x11/surface_window.h"

namespace mavu::test {

class DrawingWindow : public Surface {
 public:
  // `memory` must hold the largest area drawn (the whole frame, at 4 bytes a pixel).
  explicit DrawingWindow(std::uint8_t* memory) : memory_(memory) {}
  void Show() override {}
  void Hide() override {}
  void Present(const Bitmap& frame) override {
    const Rect whole{0, 0, frame.Width(), frame.Height()};
    Present(frame, std::span(&whole, 1));
  }
  void Present(const Bitmap& frame, std::span<const Rect> changed) override {
    if (frame.Bits() || !frame.DamageLog()) return;
    for (const Rect& area : changed) {
      Bitmap view(frame.Format());
      view.Wrap(memory_, area.Width(), area.Height());
      DrawFramePiece(frame.DamageLog()->Shown(), area, view);
    }
  }
  bool DrawsOnDemand(const Bitmap&) override { return true; }
  void RestorePointer() override { ++pointer_restores; }

  int pointer_restores = 0;

 private:
  std::uint8_t* memory_;
};

}  // namespace mavu::test
