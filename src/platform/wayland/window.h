// A saver window on one Wayland output: an xdg_toplevel made full screen on
// that output (app id "mavu32", title "Mavu32"), black from its first frame,
// with no pointer shown over it. Its buffers are in device pixels (the
// output's scale is the buffer scale), so an output of scale 2 is a screen
// of twice the size to the saver, as on X11. Frames are drawn into
// shared-memory buffers from their draws, only where they change, and only
// those areas are damaged.
#pragma once

#include <cstdint>

#include "platform/raster/frame.h"
#include "platform/raster/surface.h"
#include "platform/wayland/frame_buffers.h"

struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;

namespace mavu::wayland {

class Connection;
class Output;

class Window : public Surface {
 public:
  Window(Connection& connection, const Output& output, SurfaceListener* listener);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Maps the window and waits for the compositor to place it; it shows the
  // last frame presented, or black.
  void Show() override;
  void Hide() override;
  // Frames come in 32-bit words (a Wayland saver has no palette). One larger
  // than the window, or of a size its buffer scale does not divide, waits
  // for the window to have that size.
  void Present(const Frame& frame) override;
  bool Shown() const { return surface_ != nullptr; }

  // The shell's and the connection's events.
  void Configure(std::int32_t width, std::int32_t height) { asked_w_ = width, asked_h_ = height; }
  void ConfigureDone(std::uint32_t serial);
  void CloseRequest();

 private:
  bool Fits(const Frame& frame) const;
  void Commit(const Frame& frame);
  void Redraw();

  Connection& connection_;
  const Output& output_;
  SurfaceListener* listener_;
  FrameBuffers buffers_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  int scale_ = 1;
  Size size_;                               // what the compositor gave, in device pixels
  std::int32_t asked_w_ = 0, asked_h_ = 0;  // the size the last configure asked for, logical
  bool configured_ = false;
  bool committed_ = false;  // a buffer went with the last configure's acknowledgement
  bool stale_ = false;      // frames went unshown: the next one is drawn whole
  Frame kept_;              // the last frame presented
};

}  // namespace mavu::wayland
