// The desktop's scale factor, for windows that lay themselves out in pixels:
// GDK_SCALE when it is set, else the Xft.dpi resource over 96.
#pragma once

#include <X11/Xlib.h>

namespace mavu {

inline constexpr double kMinDesktopScale = 1.0;
inline constexpr double kMaxDesktopScale = 4.0;

// The factor from GDK_SCALE's text (it wins when it holds a positive number)
// or else from the Xft.dpi entry of `resources` (X resources in the text form
// xrdb writes) divided by 96. It is rounded to the nearest quarter (120 dpi
// gives 1.25, 110 dpi 1.25, 100 dpi 1) and held within 1 to 4: smaller text
// than the layouts' own is not readable, and larger than four times fills no
// screen there is. 1 when neither gives a positive number. Either may be null.
double ScaleFromSettings(const char* gdk_scale, const char* resources);

// The factor for `display`: GDK_SCALE from the environment and the resources
// that xrdb put on the display's root window.
double DesktopScale(Display* display);

}  // namespace mavu
