// Where the saver's windows come from: one small table of display backends,
// tried in order, as SDL's video bootstrap does. The first backend that
// serves the saver's host makes a window (a Surface, platform/raster/
// surface.h) for every monitor's scene. Each backend is one entry: a name,
// whether it serves a host on this desktop, and how it makes one window.
#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "platform/raster/surface.h"
#include "platform/wayland/connection.h"
#include "platform/x11/monitors.h"

namespace mavu {

// Where the saver shows its frames.
struct SaverHost {
  enum class Kind {
    kFullScreen,  // windows of its own covering every monitor
    kWayland,     // windows of its own on a Wayland compositor, one full screen on each output
    kWindowed,    // an ordinary window of its own, for trying it out
    kForeign,     // a window it was given (a screen-saver daemon's, or the root)
    kHeadless,    // no display: frames are drawn into bitmaps (tests, benchmarks)
  };
  Kind kind = Kind::kFullScreen;
  Window foreign = 0;  // kForeign: the window
  wayland::Connection* wayland = nullptr;  // kWayland: the compositor, its outputs in the monitors' order
};

// One scene's window.
struct SurfaceRequest {
  SaverHost host;
  Monitor place;         // where on the screen, and how large
  int monitor = 0;       // which of the monitors (0: the primary)
  bool primary = true;   // the primary monitor's: it takes the keyboard and pointer
  bool several = false;  // one of several monitors' windows, each exactly on its own
  bool palette = false;  // a palette display: the window's colormap is the saver palette
};

struct SurfaceBackend {
  const char* name;
  // Whether this backend makes the windows of `host`.
  bool (*serves)(const SaverHost& host);
  // A window as `request` asks, not shown yet, reporting to `listener`.
  std::unique_ptr<Surface> (*create)(const SurfaceRequest& request, SurfaceListener* listener);
};

// The first backend that serves `host`, of those in the table in order
// (every host has one).
const SurfaceBackend& SurfaceBackendFor(const SaverHost& host);

}  // namespace mavu
