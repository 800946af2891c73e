// Placeholder until the settings dialog is built: an empty window that
// closes on Escape.
#include "settings/settings_mode.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>

#include "platform/x11_window.h"

namespace mavu {

int RunSettingsMode() {
  if (!x11::OpenDisplay()) {
    std::fprintf(stderr, "Mavu32: cannot open the X display\n");
    return 1;
  }
  Fl_Window window(783, 376, "MavuSSの設定");
  window.xclass("TfrSetOp");
  window.end();
  window.show();
  x11::SkipTaskbar(fl_display, fl_xid(&window));
  Fl::run();
  return 0;
}

}  // namespace mavu
