/*
 * Works on the X connection it shares with FLTK: it finds windows by class, sets the properties a
 * window manager reads, and controls the pointer and the input grabs. The class search runs under
 * an ErrorTrap, which swaps Xlib's process-wide error handler for one that only sets a flag. X
 * errors arrive some time after the request that caused them, so the trap syncs at both ends.
 */
#include "platform/x11/x11_window.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace mavu::x11 {

Display* OpenDisplay() {
  // A connection FLTK already has is reused. Otherwise it is opened here and handed over, so that
  // an unreachable display gives the caller nullptr.
  if (!fl_display) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    fl_open_display(d);
  }
  return fl_display;
}

namespace {

bool HasClass(Display* display, Window w, const std::string& wm_class) {
  XClassHint hint{};
  if (!XGetClassHint(display, w, &hint)) return false;
  const bool match = hint.res_class && wm_class == hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

bool Search(Display* display, Window w, const std::string& wm_class, int depth) {
  if (HasClass(display, w, wm_class)) return true;
  // The root is depth 0 and the class is tested before the depth, so windows at depth 5 are still
  // tested but their children are not.
  if (depth > 4) return false;  // clients sit a few levels below the root at most
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  // A window that vanished since its parent was listed fails here and counts as no match.
  if (!XQueryTree(display, w, &root, &parent, &children, &n)) return false;
  bool found = false;
  for (unsigned int i = 0; i < n && !found; ++i)
    found = Search(display, children[i], wm_class, depth + 1);
  if (children) XFree(children);
  return found;
}

bool g_trapped_error = false;
int NoteError(Display*, XErrorEvent*) {
  g_trapped_error = true;
  return 0;
}

// Reads at most 64 atoms; a property that is missing or of another type gives an empty list. Xlib
// returns format 32 items as longs, whatever their size on the wire, so they can be read as Atom.
std::vector<Atom> ReadAtoms(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success && data) {
    if (type == XA_ATOM && format == 32) {
      const auto* values = reinterpret_cast<const Atom*>(data);
      atoms.assign(values, values + count);
    }
    XFree(data);
  }
  return atoms;
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  // Errors of earlier requests must reach the previous handler before the flag is cleared and the
  // handler swapped.
  XSync(display_, False);
  g_trapped_error = false;
  previous_ = XSetErrorHandler(NoteError);
}

ErrorTrap::~ErrorTrap() {
  // Late errors of the trapped requests must arrive while NoteError is still installed.
  XSync(display_, False);
  XSetErrorHandler(previous_);
}

// Waits for the server, so the answer covers every request made so far; once set, the flag stays
// set for the trap's life.
bool ErrorTrap::Failed() {
  XSync(display_, False);
  return g_trapped_error;
}

bool WindowWithClassExists(Display* display, const std::string& wm_class) {
  // Windows may vanish while the tree is walked; such errors are not ours.
  ErrorTrap trap(display);
  return Search(display, DefaultRootWindow(display), wm_class, 0);
}

void SetClassHint(Display* display, Window window, const std::string& name,
                  const std::string& wm_class) {
  XClassHint hint;
  std::string n = name, c = wm_class;
  hint.res_name = n.data();
  hint.res_class = c.data();
  XSetClassHint(display, window, &hint);
}

// Adds the states in two ways: the property is what a window manager reads when the window is
// mapped, and the messages to the root ask it to change a window it already manages.
void AddWindowStates(Display* display, Window window, std::initializer_list<const char*> states) {
  const Atom wm_state = XInternAtom(display, "_NET_WM_STATE", False);
  std::vector<Atom> atoms;
  for (const char* s : states) atoms.push_back(XInternAtom(display, s, False));
  // The property keeps what it held, each state once.
  std::vector<Atom> all = ReadAtoms(display, window, wm_state);
  for (Atom a : atoms)
    if (std::find(all.begin(), all.end(), a) == all.end()) all.push_back(a);
  XChangeProperty(display, window, wm_state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(all.data()), static_cast<int>(all.size()));
  for (Atom a : atoms) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = wm_state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
    e.xclient.data.l[1] = static_cast<long>(a);
    e.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  XFlush(display);
}

void SetWindowTitle(Display* display, Window window, const std::string& title) {
  Xutf8SetWMProperties(display, window, title.c_str(), title.c_str(), nullptr, 0, nullptr,
                       nullptr, nullptr);
  XFlush(display);
}

void SkipTaskbar(Display* display, Window window) {
  AddWindowStates(display, window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

void HidePointer(Display* display, Window window) {
  static const char empty[1] = {0};
  // The one-pixel bitmap serves as shape and mask; a clear mask bit draws nothing, so the cursor
  // is invisible.
  const Pixmap pixmap = XCreateBitmapFromData(display, window, empty, 1, 1);
  XColor black{};
  const Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
  XDefineCursor(display, window, cursor);
  // The server keeps the cursor alive while the window uses it, so our handle can go at once.
  XFreeCursor(display, cursor);
  XFreePixmap(display, pixmap);
  XFlush(display);
}

void ShowPointer(Display* display, Window window) {
  XUndefineCursor(display, window);
  XFlush(display);
}

// A grab fails while another client holds it or the window is not yet viewable, so each is retried
// up to 20 times, 25 ms apart, blocking the caller for about half a second at worst. A grab once
// won is kept, even when the other fails and the result is false.
bool GrabInput(Display* display, Window window) {
  bool keyboard = false, pointer = false;
  for (int attempt = 0; attempt < 20 && !(keyboard && pointer); ++attempt) {
    if (!keyboard)
      keyboard = XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync,
                               CurrentTime) == GrabSuccess;
    if (!pointer)
      pointer = XGrabPointer(display, window, True,
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None,
                             CurrentTime) == GrabSuccess;
    if (!(keyboard && pointer)) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return keyboard && pointer;
}

void UngrabInput(Display* display) {
  XUngrabKeyboard(display, CurrentTime);
  XUngrabPointer(display, CurrentTime);
  XFlush(display);
}

}  // namespace mavu::x11
