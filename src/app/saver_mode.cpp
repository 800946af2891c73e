#include "app/saver_mode.h"

#include <cstdio>

#include "app/mode.h"
#include "platform/screen.h"
#include "platform/x11_window.h"
#include "saver/frm_mavu.h"

namespace mavu {

int RunSaverMode(bool unless_running) {
  Display* display = x11::OpenDisplay();
  if (!display) {
    std::fprintf(stderr, "Mavu32: cannot open the X display\n");
    return 1;
  }
  if (unless_running && x11::WindowWithClassExists(display, kSaverWindowClass)) return 0;
  TfrMavu form(QueryScreen(display));
  form.FormCreate();
  form.Run();
  return 0;
}

}  // namespace mavu
