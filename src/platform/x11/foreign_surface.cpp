// Drawing into a window that another program made, such as the one a
// screen-saver daemon hands its savers. We only watch its size and its
// exposures; its input belongs to the daemon.
#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/runtime/app_errors.h"
#include "platform/x11/surface_window.h"
#include "platform/x11/window_frames.h"
#include "platform/x11/x11_window.h"

namespace mavu {

bool QueryWindow(Display* display, Window window, int* width, int* height, bool* palette) {
  x11::ErrorTrap trap(display);
  XWindowAttributes attrs{};
  const Status ok = XGetWindowAttributes(display, window, &attrs);
  if (!ok || trap.Failed()) return false;
  *width = attrs.width;
  *height = attrs.height;
  *palette = attrs.visual && attrs.visual->c_class == PseudoColor;
  return true;
}

struct ForeignSurface::Impl {
  Display* display;
  Window window;
  SurfaceListener* listener;
  WindowFrames frames;
  int width = 0, height = 0;

  static int SystemHandler(void* event, void* data) {
    return static_cast<Impl*>(data)->Handle(*static_cast<XEvent*>(event));
  }
  int Handle(const XEvent& e) {
    if (e.xany.window != window) return 0;
    if (e.type == ConfigureNotify &&
        (e.xconfigure.width != width || e.xconfigure.height != height)) {
      width = e.xconfigure.width;
      height = e.xconfigure.height;
      // The listener runs inside the application-wide error handler.
      RunHandler("OnResize", [this] { listener->OnResize(width, height); });
    } else if (e.type == Expose && e.xexpose.count == 0) {
      // The daemon may have drawn over any part of the window: all of it again.
      frames.Repaint();
    } else if (e.type == DestroyNotify) {
      RunHandler("OnCloseRequest", [this] { listener->OnCloseRequest(); });
    }
    return 1;
  }
};

ForeignSurface::ForeignSurface(Display* display, Window window, SurfaceListener* listener)
    : impl_(std::make_unique<Impl>()) {
  impl_->display = display;
  impl_->window = window;
  impl_->listener = listener;
}

ForeignSurface::~ForeignSurface() {
  Fl::remove_system_handler(&Impl::SystemHandler);
  impl_->frames.Detach();
}

void ForeignSurface::Show() {
  Display* d = impl_->display;
  XWindowAttributes attrs{};
  XGetWindowAttributes(d, impl_->window, &attrs);
  impl_->width = attrs.width;
  impl_->height = attrs.height;
  // Size changes, exposures and the window's end; never its input.
  XSelectInput(d, impl_->window, StructureNotifyMask | ExposureMask);
  impl_->frames.Attach(d, impl_->window, attrs.visual, attrs.depth);
  Fl::add_system_handler(&Impl::SystemHandler, impl_.get());
}

void ForeignSurface::Present(const Frame& frame) { impl_->frames.Present(frame); }

}  // namespace mavu
