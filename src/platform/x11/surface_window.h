// Where the saver's frames go: a window whose whole client area shows an
// off-screen bitmap. A finished frame is presented at once (through MIT-SHM
// where the display offers it). Two kinds exist: a window of our own (full
// screen, or an ordinary window for trying the saver out) and a window that
// someone else made and handed to us (a screen-saver daemon's).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <span>
#include <string>

#include "platform/raster/bitmap.h"
#include "platform/raster/palette.h"

namespace mavu {

class SurfaceListener {
 public:
  virtual ~SurfaceListener() = default;
  virtual void OnKeyDown() = 0;
  virtual void OnClick() = 0;       // left button pressed and released
  virtual void OnMouseMove() = 0;   // once for every pointer motion event
  virtual void OnCloseRequest() = 0;
  virtual void OnResize(int width, int height) = 0;
};

class Surface {
 public:
  virtual ~Surface() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Puts the bitmap on the screen now and waits until the display has it.
  virtual void Present(const Bitmap& frame) = 0;
  // The same for a frame that differs from the one shown before only inside
  // `changed`: only those areas are put on the screen.
  virtual void Present(const Bitmap& frame, std::span<const Rect> changed) = 0;
  // Shows the pointer again (the saver's end).
  virtual void RestorePointer() {}
  // Whether frames like `frame` can be given without pixels of their own:
  // the window then draws the areas it shows from the draws kept by the
  // frame's damage log (see X11Presenter). False while the window is not up.
  virtual bool DrawsOnDemand(const Bitmap& frame) = 0;
};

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
  void Present(const Bitmap& frame) override;
  void Present(const Bitmap& frame, std::span<const Rect> changed) override;
  void RestorePointer() override;
  bool DrawsOnDemand(const Bitmap& frame) override;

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
  void Present(const Bitmap& frame) override;
  void Present(const Bitmap& frame, std::span<const Rect> changed) override;
  bool DrawsOnDemand(const Bitmap& frame) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The size and visual class of an existing window; false when there is no
// such window.
bool QueryWindow(Display* display, Window window, int* width, int* height, bool* palette);

}  // namespace mavu
