// The X11 surfaces (platform/raster/surface.h): a window whose whole client
// area shows the frames, each presented at once (through MIT-SHM where the
// display offers it). Two kinds exist: a window of our own (full screen, or
// an ordinary window for trying the saver out) and a window that someone
// else made and handed to us (a screen-saver daemon's).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "platform/raster/palette.h"
#include "platform/raster/surface.h"

namespace mavu {

struct SurfaceWindowOptions {
  int x = 0;  // top-left corner on the screen
  int y = 0;
  int width = 0;
  int height = 0;
  std::string title;
  std::string wm_name;   // WM_CLASS instance name
  std::string wm_class;  // WM_CLASS class name
  const Palette* colormap = nullptr;  // installed on a palette display
  // Full screen: borderless at the top-left corner, above other windows,
  // pointer hidden, keyboard and pointer grabbed. Otherwise an ordinary
  // resizable window that reports keys and close requests only.
  bool full_screen = true;
  // Full screen at exactly this place, whatever a window manager would do
  // (override-redirect): for one of several monitors, since window managers
  // that know nothing of our monitors put every full-screen window on the
  // same one.
  bool exact_place = false;
  // Full screen: whether this window grabs keyboard and pointer. Of several
  // windows one grabs; the pointer still reports to the others.
  bool grab_input = true;
};

// A window of our own.
class SurfaceWindow : public Surface {
 public:
  SurfaceWindow(const SurfaceWindowOptions& options, SurfaceListener* listener);
  ~SurfaceWindow() override;
  SurfaceWindow(const SurfaceWindow&) = delete;
  SurfaceWindow& operator=(const SurfaceWindow&) = delete;

  void Show() override;
  void Hide() override;
  void Present(const Frame& frame) override;
  void RestorePointer() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A window someone else made: we draw into it at its size and follow its
// resizes, but take no input, grab nothing and leave the pointer alone.
class ForeignSurface : public Surface {
 public:
  ForeignSurface(Display* display, Window window, SurfaceListener* listener);
  ~ForeignSurface() override;
  ForeignSurface(const ForeignSurface&) = delete;
  ForeignSurface& operator=(const ForeignSurface&) = delete;

  void Show() override;
  void Hide() override {}
  void Present(const Frame& frame) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The size and visual class of an existing window; false when there is no
// such window.
bool QueryWindow(Display* display, Window window, int* width, int* height, bool* palette);

}  // namespace mavu
