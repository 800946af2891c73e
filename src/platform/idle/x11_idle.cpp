#include "platform/idle/x11_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

namespace mavu::idle {

namespace {

// Xlib's default on a lost connection is to end the process; the watcher
// ends its saver first, so a lost connection only marks the display.
bool g_connection_lost = false;
int OnIoError(Display*) { return 0; }
void OnIoErrorExit(Display*, void*) { g_connection_lost = true; }
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class X11Idle : public IdleSource {
 public:
  explicit X11Idle(Display* display, IdleEvents events) : display_(display), events_(std::move(events)) {}
  ~X11Idle() override {
    if (!g_connection_lost) {
      // The server's saver, still on when the watcher ends with the user
      // idle, would leave the screen blank until the next input.
      if (ServerSaverOn()) XForceScreenSaver(display_, ScreenSaverReset);
      // The user's own settings, as they were.
      XSetScreenSaver(display_, saved_.timeout, saved_.interval, saved_.blanking, saved_.exposures);
      XScreenSaverSelectInput(display_, DefaultRootWindow(display_), 0);
    }
    XCloseDisplay(display_);
  }

  bool Open(std::uint32_t threshold_ms) {
    int error_base = 0;
    if (!XScreenSaverQueryExtension(display_, &event_base_, &error_base)) return false;
    XGetScreenSaver(display_, &saved_.timeout, &saved_.interval, &saved_.blanking, &saved_.exposures);
    // The server's saver does nothing visible beyond tiling the root
    // window with its own background until the saver covers it.
    const int seconds = static_cast<int>((threshold_ms + 999) / 1000);
    XSetScreenSaver(display_, seconds, 0, DontPreferBlanking, AllowExposures);
    XScreenSaverSelectInput(display_, DefaultRootWindow(display_), ScreenSaverNotifyMask);
    // Already on (a watcher before us left it so): no On will come until
    // the user is active, and the user is idle now.
    idle_at_start_ = ServerSaverOn();
    XFlush(display_);
    return true;
  }

  const char* Name() const override { return "MIT-SCREEN-SAVER"; }

  // Suspended, the server's timer stops; let go, it counts from then.
  void Hold(bool held) override {
    if (held == held_ || g_connection_lost) return;
    held_ = held;
    XScreenSaverSuspend(display_, held ? True : False);
    XFlush(display_);
  }

  int Prepare() override {
    HandleQueued();
    XFlush(display_);
    return ConnectionNumber(display_);
  }

  bool Dispatch(short revents) override {
    if (g_connection_lost) return false;
    if (revents) XEventsQueued(display_, QueuedAfterReading);
    HandleQueued();
    return !g_connection_lost;
  }

 private:
  bool ServerSaverOn() {
    XScreenSaverInfo info{};
    return XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info) && info.state == ScreenSaverOn;
  }

  void HandleQueued() {
    if (idle_at_start_) {
      idle_at_start_ = false;
      events_.idle();
    }
    while (!g_connection_lost && XEventsQueued(display_, QueuedAlready) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type != event_base_ + ScreenSaverNotify) continue;
      const auto* n = reinterpret_cast<const XScreenSaverNotifyEvent*>(&e);
      if (n->state == ScreenSaverOn)
        events_.idle();
      else if (n->state == ScreenSaverOff)
        events_.active();
    }
  }

  struct Settings {
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  };
  Display* display_;
  IdleEvents events_;
  int event_base_ = 0;
  bool held_ = false;
  bool idle_at_start_ = false;
  Settings saved_;
};

}  // namespace

std::unique_ptr<IdleSource> OpenX11Idle(std::uint32_t threshold_ms, IdleEvents events) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
  XSetErrorHandler(IgnoreErrors);
  auto source = std::make_unique<X11Idle>(display, std::move(events));
  if (!source->Open(threshold_ms)) return nullptr;
  return source;
}

}  // namespace mavu::idle
