// A saver window on one Wayland output: an xdg_toplevel made full screen on
// that output (app id "mavu32", title "Mavu32"), black from its first frame,
// its buffers in device pixels (the output's scale is the buffer scale), so
// that an output of scale 2 is a screen of twice the size to the saver. Its
// frames are drawn into shared-memory buffers from their draws, only where
// they change.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/sprite_draw.h"
#include "platform/wayland/frame_buffers.h"
#include "platform/wayland/window_listener.h"

struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;

namespace mavu::wayland {

class Connection;
class Output;

class Window {
 public:
  Window(Connection& connection, const Output& output, WindowListener* listener);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Maps the window and waits for the compositor to place it; it shows the
  // last frame presented, or black.
  void Show();
  void Hide();
  bool Shown() const { return surface_ != nullptr; }
  // Shows `frame` (its size must be the window's; frames of another size
  // are kept until the window has it). Keeps the frame's draws, which must
  // stay valid until the next frame, to draw it again when needed.
  void Present(const FrameView& frame);
  // The size frames should have, in device pixels: the output's, until the
  // compositor says otherwise.
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The shell's events.
  void Configure(std::int32_t width, std::int32_t height) { asked_w_ = width, asked_h_ = height; }
  void ConfigureDone(std::uint32_t serial);
  void CloseRequest();

 private:
  void Commit(FrameView frame);
  void Redraw();

  Connection& connection_;
  const Output& output_;
  WindowListener* listener_;
  FrameBuffers buffers_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  int scale_ = 1;
  int width_ = 0, height_ = 0;
  std::int32_t asked_w_ = 0, asked_h_ = 0;  // the size the last configure asked for, logical
  bool configured_ = false;
  bool committed_ = false;  // a buffer went with the last configure's acknowledgement
  bool stale_ = false;      // frames went unshown: the next one is drawn whole
  int kept_w_ = 0, kept_h_ = 0;
  std::vector<SpriteDraw> kept_draws_;  // the last frame presented
};

}  // namespace mavu::wayland
