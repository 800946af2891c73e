// A selection on the display as a lock among programs, the way ICCCM
// managers claim theirs: of several programs that try at once, exactly one
// gets it, and it is free again once that program ends.
#pragma once

#include <X11/Xlib.h>

namespace mavu::x11 {

// Takes the selection `name` for this process unless some client holds it
// already. The test and the take happen with the server grabbed, so two
// programs that try at the same moment cannot both succeed. The owner is a
// window of this connection that is never mapped: the selection stays ours
// until the process ends. Returns whether we own it now.
bool ClaimSelection(Display* display, const char* name);

}  // namespace mavu::x11
