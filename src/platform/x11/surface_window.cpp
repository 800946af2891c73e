#include "platform/x11/surface_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/runtime/app_errors.h"
#include "platform/x11/window_frames.h"
#include "platform/x11/x11_window.h"

#include <algorithm>
#include <vector>

namespace mavu {

// The FLTK window: draws nothing itself but repaints the last frame when the
// server asks for it, and swallows the toolkit's own key handling.
class FlSurface : public Fl_Window {
 public:
  FlSurface(int x, int y, int w, int h, SurfaceWindow::Impl* impl)
      : Fl_Window(x, y, w, h), impl_(impl) {}
  void draw() override;
  void resize(int x, int y, int w, int h) override;
  int handle(int event) override {
    // Input is read from the raw X events; the toolkit's default reactions
    // (Escape hiding the window, keyboard navigation) must not happen.
    return (event == FL_SHORTCUT || event == FL_KEYDOWN || event == FL_KEYUP) ? 1
                                                                             : Fl_Window::handle(event);
  }

 private:
  SurfaceWindow::Impl* impl_;
};

namespace {

// The windows that are up. The toolkit removes a system handler by its
// function alone, so one handler serves them all.
std::vector<SurfaceWindow::Impl*>& Windows() {
  static std::vector<SurfaceWindow::Impl*> windows;
  return windows;
}

}  // namespace

struct SurfaceWindow::Impl {
  SurfaceWindowOptions options;
  SurfaceListener* listener = nullptr;
  std::unique_ptr<FlSurface> window;
  WindowFrames frames;
  Colormap colormap = 0;
  bool left_down = false;

  static int SystemHandler(void* event, void*);
  void Listen();
  void StopListening();
  static void OnClose(Fl_Widget*, void* data) {
    static_cast<Impl*>(data)->Notify("OnCloseRequest", &SurfaceListener::OnCloseRequest);
  }
  // Each event reaches the listener inside the application-wide error handler.
  void Notify(const char* name, void (SurfaceListener::*event)()) {
    RunHandler(name, [this, event] { (listener->*event)(); });
  }
  // While a modal window of ours is up (a message box), this window takes no
  // input, like a disabled window.
  bool Disabled() const { return Fl::modal() && Fl::modal() != window.get(); }
  bool Ours(Window w) const { return window && window->shown() && w == fl_xid(window.get()); }
  int Handle(const XEvent& e);
  void InstallColormap();
};

void FlSurface::draw() { impl_->frames.Repaint(); }

void FlSurface::resize(int x, int y, int w, int h) {
  const bool changed = w != this->w() || h != this->h();
  Fl_Window::resize(x, y, w, h);
  if (changed) RunHandler("OnResize", [this, w, h] { impl_->listener->OnResize(w, h); });
}

int SurfaceWindow::Impl::SystemHandler(void* event, void*) {
  for (Impl* impl : Windows())
    if (impl->Handle(*static_cast<XEvent*>(event))) return 1;
  return 0;
}

void SurfaceWindow::Impl::Listen() {
  auto& windows = Windows();
  if (std::find(windows.begin(), windows.end(), this) != windows.end()) return;
  if (windows.empty()) Fl::add_system_handler(&Impl::SystemHandler, nullptr);
  windows.push_back(this);
}

void SurfaceWindow::Impl::StopListening() {
  auto& windows = Windows();
  const auto it = std::find(windows.begin(), windows.end(), this);
  if (it == windows.end()) return;
  windows.erase(it);
  if (windows.empty()) Fl::remove_system_handler(&Impl::SystemHandler);
}

int SurfaceWindow::Impl::Handle(const XEvent& e) {
  switch (e.type) {
    case KeyPress:
      if (!Ours(e.xkey.window)) return 0;
      if (!Disabled()) Notify("OnKeyDown", &SurfaceListener::OnKeyDown);
      return 1;
    case KeyRelease:
      return Ours(e.xkey.window) ? 1 : 0;
    case ButtonPress:
      if (!Ours(e.xbutton.window) || !options.full_screen) return 0;
      if (e.xbutton.button == Button1) left_down = !Disabled();
      return 1;
    case ButtonRelease:
      if (!Ours(e.xbutton.window) || !options.full_screen) return 0;
      if (e.xbutton.button == Button1 && left_down) {
        left_down = false;
        if (!Disabled()) Notify("OnClick", &SurfaceListener::OnClick);
      }
      return 1;
    case MotionNotify:
      // Every raw motion event counts; the toolkit would merge bursts.
      if (!Ours(e.xmotion.window) || !options.full_screen) return 0;
      if (!Disabled()) Notify("OnMouseMove", &SurfaceListener::OnMouseMove);
      return 1;
    default:
      return 0;
  }
}

void SurfaceWindow::Impl::InstallColormap() {
  if (!options.colormap) return;
  Display* d = fl_display;
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  if (visual->c_class != PseudoColor || visual->map_entries < 256) return;
  colormap = XCreateColormap(d, fl_xid(window.get()), visual, AllocAll);
  XColor colors[256];
  for (int i = 0; i < 256; ++i) {
    const Color c = (*options.colormap)[static_cast<std::size_t>(i)];
    colors[i].pixel = static_cast<unsigned long>(i);
    colors[i].red = static_cast<unsigned short>((c >> 16 & 0xFF) * 257);
    colors[i].green = static_cast<unsigned short>((c >> 8 & 0xFF) * 257);
    colors[i].blue = static_cast<unsigned short>((c & 0xFF) * 257);
    colors[i].flags = DoRed | DoGreen | DoBlue;
  }
  XStoreColors(d, colormap, colors, 256);
  XSetWindowColormap(d, fl_xid(window.get()), colormap);
  // With no window manager nobody installs a client's colormap; the saver
  // covers the whole screen, so it installs its own.
  XInstallColormap(d, colormap);
}

SurfaceWindow::SurfaceWindow(const SurfaceWindowOptions& options, SurfaceListener* listener)
    : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  impl_->listener = listener;
  impl_->window = std::make_unique<FlSurface>(options.x, options.y, options.width, options.height,
                                              impl_.get());
  if (options.full_screen && options.exact_place)
    impl_->window->set_override();
  else if (options.full_screen)
    impl_->window->border(0);
  else
    impl_->window->resizable(impl_->window.get());
  // FLTK keeps these pointers: they must point into our own copy.
  impl_->window->label(impl_->options.title.c_str());
  impl_->window->xclass(impl_->options.wm_class.c_str());
  impl_->window->callback(&Impl::OnClose, impl_.get());
  impl_->window->end();
}

SurfaceWindow::~SurfaceWindow() {
  impl_->StopListening();
  Hide();
}

void SurfaceWindow::Show() {
  Display* d = x11::OpenDisplay();
  FlSurface& w = *impl_->window;
  w.show();
  const Window xid = fl_xid(&w);
  // Black from the first moment, not whatever lay under the window, until
  // the first frame is presented (pixel 0 is black in every visual we use).
  XSetWindowBackground(d, xid, 0);
  XClearWindow(d, xid);
  x11::SetClassHint(d, xid, impl_->options.wm_name, impl_->options.wm_class);
  x11::SetWindowTitle(d, xid, impl_->options.title);
  impl_->InstallColormap();
  XWindowAttributes attrs;
  XGetWindowAttributes(d, xid, &attrs);
  impl_->frames.Attach(d, xid, attrs.visual, attrs.depth);
  impl_->Listen();
  if (!impl_->options.full_screen) {
    x11::SkipTaskbar(d, xid);
    return;
  }
  if (!impl_->options.exact_place)
    x11::AddWindowStates(d, xid, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                  "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"});
  XRaiseWindow(d, xid);
  x11::HidePointer(d, xid);
  if (!impl_->options.grab_input) return;
  // A grab on a window that is not viewable yet fails: wait for the map
  // (briefly; a window manager may take a moment to map it).
  for (int i = 0; i < 100; ++i) {
    XGetWindowAttributes(d, xid, &attrs);
    if (attrs.map_state == IsViewable) break;
    Fl::wait(0.02);
  }
  x11::GrabInput(d, xid);
}

void SurfaceWindow::Hide() {
  if (!impl_->window || !impl_->window->shown()) return;
  Display* d = fl_display;
  x11::UngrabInput(d);
  impl_->frames.Detach();
  impl_->window->hide();
  if (impl_->colormap) {
    XFreeColormap(d, impl_->colormap);
    impl_->colormap = 0;
  }
  XFlush(d);
}

void SurfaceWindow::Present(const Frame& frame) { impl_->frames.Present(frame); }

void SurfaceWindow::RestorePointer() {
  if (impl_->window && impl_->window->shown())
    x11::ShowPointer(fl_display, fl_xid(impl_->window.get()));
}

}  // namespace mavu
