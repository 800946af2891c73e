#include "app/settings_mode.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>

#include "platform/runtime/app_errors.h"
#include "platform/x11/desktop_scale.h"
#include "platform/x11/x11_window.h"
#include "dialog/dialog_fonts.h"
#include "dialog/dialog_scale.h"
#include "dialog/dialog_window.h"
#include "dialog/frm_set_op.h"

namespace mavu {

int RunSettingsMode(DialogServices* services) {
  // Windows that set no class of their own (FLTK's choosers and message
  // windows) must never carry the saver's class.
  Fl_Window::default_xclass(kSettingsWindowClass);
  if (!x11::OpenDisplay()) {
    std::fprintf(stderr, "Mavu32: cannot open the X display for the settings dialog\n");
    return 1;
  }
  UseFormFontAsDefault();
  // The dialogs follow the desktop's scale; FLTK's own windows (the
  // choosers) take FL_NORMAL_SIZE for their text.
  SetDialogScale(DesktopScale(fl_display));
  const Fl_Fontsize normal_size = FL_NORMAL_SIZE;
  FL_NORMAL_SIZE = Scaled(normal_size);
  // FLTK's own choosers, not GTK's: their windows take our class and hints.
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false);

  DesktopServices desktop;
  DialogServices& world = services ? *services : desktop;
  // An error in a handler shows its message in a box over the dialog.
  SetErrorReporter([&world](const std::string& message) {
    world.ShowMessage(message, MessageKind::Error);
  });
  TfrSetOp dialog(world);
  RunHandler("FormCreate", [&dialog] { dialog.FormCreate(); });
  dialog.Show();
  // Each handler catches its own errors; this catches what a toolkit
  // callback of no handler of ours lets out, and the loop goes on.
  while (Fl::first_window()) RunHandler(nullptr, [] { Fl::wait(1e20); });
  dialog.FormDestroy();
  FL_NORMAL_SIZE = normal_size;
  SetDialogScale(1.0);
  SetErrorReporter(nullptr);
  return 0;
}

}  // namespace mavu
