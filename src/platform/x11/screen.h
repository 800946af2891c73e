// What the program needs to know of the screen: its size and whether it is a
// palette (256-colour, PseudoColor) display.
#pragma once

#include <X11/Xlib.h>

namespace mavu {

struct ScreenInfo {
  int width = 0;
  int height = 0;
  bool palette_device = false;  // the default visual is PseudoColor
  // Where the saver's window goes: the screen's corner, or the primary
  // monitor's when the saver covers several.
  int x = 0;
  int y = 0;
};

// The default screen of `display`.
ScreenInfo QueryScreen(Display* display);

}  // namespace mavu
