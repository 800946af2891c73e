// Small X11 helpers for the program's windows: finding a window by its class,
// keeping windows off the taskbar, keeping the saver on top, grabbing input
// and hiding the pointer. All of them take the display FLTK opened.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace mavu::x11 {

// Catches the X errors of the requests made while it lives, instead of the
// default handler reporting them: for requests on windows that may be gone,
// or that the server may refuse. The display is synced at both ends, so the
// errors seen are exactly those of the requests in between.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Syncs and tells whether any request since the trap was set failed.
  bool Failed();

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

// Opens the display through FLTK (once) and returns it; nullptr when there is
// no display to open.
Display* OpenDisplay();

// Whether a window whose WM_CLASS class part is `wm_class` exists anywhere
// under the root window (window managers reparent clients into frames, so the
// whole tree is searched, not only the root's children).
bool WindowWithClassExists(Display* display, const std::string& wm_class);

// Sets WM_CLASS (instance name and class name) on a window.
void SetClassHint(Display* display, Window window, const std::string& name,
                  const std::string& wm_class);

// Adds EWMH window states such as "_NET_WM_STATE_SKIP_TASKBAR": sets the
// property (which holds when no window manager runs) and sends the ADD client
// messages to the root window (which a running window manager listens to).
void AddWindowStates(Display* display, Window window, std::initializer_list<const char*> states);

// Sets WM_NAME and WM_ICON_NAME from UTF-8 text, in the locale's encoding
// or as COMPOUND_TEXT, as ICCCM readers expect (FLTK writes raw UTF-8 there
// typed STRING, which they show garbled), and _NET_WM_NAME with
// _NET_WM_ICON_NAME as UTF-8. Needs LC_CTYPE set from the environment.
void SetWindowTitle(Display* display, Window window, const std::string& title);

// Keeps the window off the taskbar and the pager.
void SkipTaskbar(Display* display, Window window);

// Replaces the pointer over the window with an empty one (and back).
void HidePointer(Display* display, Window window);
void ShowPointer(Display* display, Window window);

// Grabs keyboard and pointer for the window, retrying briefly while another
// client still holds them. Returns whether both grabs took.
bool GrabInput(Display* display, Window window);
void UngrabInput(Display* display);

}  // namespace mavu::x11
