// The animation on a monitor other than the primary one. It shows the same
// pictures with the same settings as the saver window's own sprites, but
// moves sprites of its own (sharing their pictures and masks, not copying
// them) over a surface of its own, and draws its random numbers from a
// generator of its own, so the primary monitor's animation is exactly the
// one a single monitor of its size would show.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/damage.h"
#include "platform/x11/monitors.h"
#include "platform/runtime/random.h"
#include "platform/x11/surface_window.h"
#include "sprites/mavu_mv.h"

namespace mavu {

// The base drawing scale of a surface `width` pixels wide: 1.0 from 320
// pixels on, width / 1024 below that.
double BaseScaleFor(int width);

// Where the generator of the n-th other monitor (n = 1, 2, ... in the order
// of the monitor layout) starts: n * 2654435769 modulo 2^32, points far
// apart on the one LCG sequence, so neighbouring monitors never show the
// same dance a few draws apart. Every run starts them there again.
std::uint32_t OtherMonitorRandomStart(int n);

class MonitorScene {
 public:
  MonitorScene(const Monitor& monitor, std::uint32_t random_start);
  MonitorScene(const MonitorScene&) = delete;
  MonitorScene& operator=(const MonitorScene&) = delete;

  const Monitor& monitor() const { return monitor_; }
  Bitmap& surface() { return surface_; }
  const std::vector<std::unique_ptr<TmavuMv>>& sprites() const { return sprites_; }

  // A black surface of the monitor's size.
  void CreateSurface();
  // One sprite for each of `originals`, with its settings and its picture.
  void ShareSprites(std::span<const std::unique_ptr<TmavuMv>> originals);
  // Gives the sprites the surface, its size and its base scale.
  void HandSurfaceToSprites();
  // One frame: black, then every sprite moves and draws itself in index
  // order, drawing from this monitor's generator; then the window shows it.
  void Frame();
  // The surface follows a window whose size changed.
  void Resized(int width, int height);

  // The window that shows the surface (none while headless).
  void SetWindow(std::unique_ptr<Surface> window);
  Surface* window() { return window_.get(); }
  // As TfrMavu::ShowFrames, for this monitor's window.
  void ShowFrames();

 private:
  Monitor monitor_;
  LcgRandom random_;
  Bitmap surface_;
  Damage damage_;  // what the frames change on surface_
  std::vector<std::unique_ptr<TmavuMv>> sprites_;
  std::unique_ptr<Surface> window_;

  // As TfrMavu::DrawOnDemand.
  void DrawOnDemand();
};

}  // namespace mavu
