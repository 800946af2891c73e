/*
 * Reads the default screen's size and visual class from what Xlib stored when the display was
 * opened.
 */
#include "platform/x11/screen.h"

namespace mavu {

ScreenInfo QueryScreen(Display* display) {
  ScreenInfo info;
  const int screen = DefaultScreen(display);
  info.width = DisplayWidth(display, screen);
  info.height = DisplayHeight(display, screen);
  info.palette_device = DefaultVisual(display, screen)->c_class == PseudoColor;
  return info;
}

}  // namespace mavu
