// One monitor's animation. Every monitor the saver covers has a scene: the
// same pictures with the same settings, moved by sprites of its own (sharing
// the pictures and masks, not copying them) over a screen of its own, with
// random numbers from a source of its own. Each step builds a frame (a
// value, platform/raster/frame.h) and hands it to the scene's window.
// Scene 0, the primary monitor's, draws from the process's shared source
// (which the sound timer draws from too), so its frames are exactly those of
// a saver on that monitor alone; scene n from a generator of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/raster/canvas.h"
#include "platform/raster/surface.h"
#include "platform/runtime/random.h"
#include "platform/x11/monitors.h"
#include "sprites/mavu_mv.h"

namespace mavu {

// The base drawing scale of a screen `width` pixels wide: 1.0 from 320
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
  const Canvas& canvas() const { return canvas_; }
  const std::vector<std::unique_ptr<TmavuMv>>& sprites() const { return sprites_; }
  double BaseScale() const { return BaseScaleFor(canvas_.Width()); }

  // A black screen of the monitor's size.
  void CreateSurface();
  // The screen made anew, black, in another pixel format (8 bits on a
  // palette display).
  void SetPixelFormat(PixelFormat format);
  // One sprite for each of `originals` that has one, with its settings and
  // its picture, drawing from this scene's source.
  void ShareSprites(std::span<const std::unique_ptr<TmavuMv>> originals);
  // Gives the sprites the screen, its size and its base scale.
  void HandSurfaceToSprites();
  // One frame: on black, every sprite moves and draws itself in index
  // order; the window is handed the frame.
  void Step();
  // The screen follows a window whose size changed: black, of the new size,
  // shown whole at once.
  void Resized(int width, int height);

  // The window that shows the frames (none: they go nowhere).
  void SetWindow(std::unique_ptr<Surface> window);
  Surface* window() { return window_.get(); }
  // The window shows the last frame whole (black before the first).
  void ShowFrames();

 private:
  Monitor monitor_;
  LcgRandom own_random_;
  RandomSource& random_;  // the shared source (scene 0) or own_random_
  Canvas canvas_;
  std::vector<std::unique_ptr<TmavuMv>> sprites_;
  std::unique_ptr<Surface> window_;
};

}  // namespace mavu
