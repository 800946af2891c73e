// The program's one handler of X errors. Xlib's own handler ends the program
// with status 1 on any error; ours never ends it. Errors of the requests made
// under an ErrorTrap (x11_window.h) are only noted for the trap. An error
// that says a window or drawable does not exist (BadWindow, BadDrawable)
// means a window we drew into went away: a daemon destroyed its window, or
// ours went at exit. It is passed quietly to the window-gone hook, which the
// saver sets to end itself as on SIGTERM. Any other error is written to
// standard error, once a kind, and the program goes on.
#pragma once

#include <X11/Xlib.h>

namespace mavu::x11 {

// Makes our handler Xlib's (one for the whole process) and returns the one
// it replaces. OpenDisplay calls it; calling it again changes nothing.
XErrorHandler InstallErrorHandler();

// Called from inside the error handler, where no X request may be made: it
// should only note that the saver is to end (a write to a pipe, a flag).
// nullptr (the start state) leaves such errors unremarked.
using WindowGoneHook = void (*)();
void SetWindowGoneHook(WindowGoneHook hook);

namespace detail {
// The trap's side of the handler: while a trap lives, errors set its flag
// instead of being judged. BeginTrap makes `failed` the innermost trap's flag
// and returns the one before it (nullptr outside every trap), which EndTrap
// puts back.
bool* BeginTrap(bool* failed);
void EndTrap(bool* outer);
}  // namespace detail

}  // namespace mavu::x11
