#include "platform/x11/x11_selection.h"

#include <X11/Xatom.h>

namespace mavu::x11 {

namespace {

// The server's time now, as ICCCM asks selection owners to use: a
// zero-length append to a property of our own window makes the server send
// a PropertyNotify that carries it.
Time ServerTime(Display* display, Window window) {
  XSelectInput(display, window, PropertyChangeMask);
  const Atom property = XInternAtom(display, "MAVU32_TIMESTAMP", False);
  XChangeProperty(display, window, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XWindowEvent(display, window, PropertyChangeMask, &event);
  return event.xproperty.time;
}

}  // namespace

bool ClaimSelection(Display* display, const char* name) {
  const Atom selection = XInternAtom(display, name, False);
  XSetWindowAttributes attrs{};
  const Window owner = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0,
                                     CopyFromParent, InputOnly, CopyFromParent, 0, &attrs);
  const Time time = ServerTime(display, owner);
  XGrabServer(display);
  bool ours = XGetSelectionOwner(display, selection) == None;
  if (ours) {
    XSetSelectionOwner(display, selection, owner, time);
    ours = XGetSelectionOwner(display, selection) == owner;
  }
  XUngrabServer(display);
  if (!ours) XDestroyWindow(display, owner);
  XFlush(display);
  return ours;
}

}  // namespace mavu::x11
