// One monitor's animation. Every monitor the saver covers has a scene: the
// same pictures with the same settings, moved by sprites of its own (sharing
// the pictures and masks, not copying them) over a surface of its own, with
// random numbers from a source of its own. Scene 0, the primary monitor's,
// draws from the process's shared source (which the sound timer draws from
// too), so its frames are exactly those of a saver on that monitor alone;
// scene n from a generator of its own.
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

// Where the generator of scene n (n = 1, 2, ..., the monitors after the
// primary in the order of the monitor layout) starts: n * 2654435769 modulo
// 2^32, points far apart on the one LCG sequence, so neighbouring monitors
// never show the same dance a few draws apart. Every run starts them there
// again.
std::uint32_t OtherMonitorRandomStart(int n);

class Scene {
 public:
  // The scene of the index-th monitor (0: the primary) at `monitor`.
  Scene(int index, const Monitor& monitor);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const Monitor& monitor() const { return monitor_; }
  Bitmap& surface() { return surface_; }
  const std::vector<std::unique_ptr<TmavuMv>>& sprites() const { return sprites_; }
  double BaseScale() const { return BaseScaleFor(surface_.Width()); }

  // A black surface of the monitor's size.
  void CreateSurface();
  // The surface in another pixel format (8 bits on a palette display).
  void SetPixelFormat(PixelFormat format);
  // One sprite for each of `originals` that has one, with its settings and
  // its picture, drawing from this scene's source.
  void ShareSprites(std::span<const std::unique_ptr<TmavuMv>> originals);
  // Gives the sprites the surface, its size and its base scale.
  void HandSurfaceToSprites();
  // One frame: black, then every sprite moves and draws itself in index
  // order; then the window shows it.
  void Step();
  // The surface follows a window whose size changed: black, of the new size.
  void Resized(int width, int height);

  // The window that shows the surface (none while headless).
  void SetWindow(std::unique_ptr<Surface> window);
  Surface* window() { return window_.get(); }
  // The window is up: it shows the surface whole now, and the frames from
  // here on (drawn on demand where the window can).
  void ShowFrames();

 private:
  // Where the window can draw the frames it shows from their draws, the
  // surface lets go of its pixels: the saver then holds no screen-sized image.
  void DrawOnDemand();

  Monitor monitor_;
  LcgRandom own_random_;
  RandomSource& random_;  // the shared source (scene 0) or own_random_
  Bitmap surface_;
  Damage damage_;  // what the frames change on surface_
  std::vector<std::unique_ptr<TmavuMv>> sprites_;
  std::unique_ptr<Surface> window_;
};

}  // namespace mavu
