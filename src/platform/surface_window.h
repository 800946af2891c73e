// A window whose whole client area shows an off-screen bitmap: the saver's
// screen. It presents a finished frame at once (through MIT-SHM where the
// display offers it), hides the pointer, grabs the input, and reports keys,
// left clicks, raw pointer motion and close requests to its listener.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/palette.h"

namespace mavu {

class SurfaceListener {
 public:
  virtual ~SurfaceListener() = default;
  virtual void OnKeyDown() = 0;
  virtual void OnClick() = 0;       // left button pressed and released
  virtual void OnMouseMove() = 0;   // once for every pointer motion event
  virtual void OnCloseRequest() = 0;
};

struct SurfaceWindowOptions {
  int width = 0;
  int height = 0;
  std::string title;
  std::string wm_name;   // WM_CLASS instance name
  std::string wm_class;  // WM_CLASS class name
  const Palette* colormap = nullptr;  // installed on a palette display
};

class SurfaceWindow {
 public:
  SurfaceWindow(const SurfaceWindowOptions& options, SurfaceListener* listener);
  ~SurfaceWindow();
  SurfaceWindow(const SurfaceWindow&) = delete;
  SurfaceWindow& operator=(const SurfaceWindow&) = delete;

  // Maps the window borderless at the top-left corner, covering the screen,
  // above other windows and off the taskbar; hides the pointer and grabs the
  // keyboard and the pointer.
  void Show();
  void Hide();
  bool Shown() const;

  // Puts the bitmap on the screen now and waits until the display has it.
  void Present(const Bitmap& frame);

  // Shows the pointer again (the saver's end).
  void RestorePointer();

  Window XWindow() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace mavu
