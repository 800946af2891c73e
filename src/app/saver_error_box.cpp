#include "app/saver_error_box.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <set>
#include <string>

#include "platform/runtime/app_errors.h"
#include "platform/x11/desktop_scale.h"
#include "platform/x11/x11_window.h"
#include "saver/frm_mavu.h"
#include "dialog/dialog_scale.h"
#include "dialog/dialog_window.h"

namespace mavu {

namespace {

// Waits (briefly) until the window can take the input focus, then gives it
// the focus: the saver holds keyboard and pointer grabbed, so keys reach one
// of our windows only through the focus.
void FocusWhenViewable(Fl_Window& window) {
  Display* d = fl_display;
  const Window xid = fl_xid(&window);
  XWindowAttributes attrs{};
  for (int i = 0; i < 100 && window.shown(); ++i) {
    XGetWindowAttributes(d, xid, &attrs);
    if (attrs.map_state == IsViewable) break;
    Fl::wait(0.02);
  }
  if (!window.shown()) return;
  x11::ErrorTrap trap(d);  // refused when the window is not viewable after all
  XSetInputFocus(d, xid, RevertToPointerRoot, CurrentTime);
}

void ShowAboveSaver(const std::string& message, const TfrMavu& form) {
  // The box is read at the desktop's scale, like the settings dialog's.
  if (fl_display) SetDialogScale(DesktopScale(fl_display));
  const auto box = MakeMessageBox(message, true);
  CentreOnScreen(*box);
  box->set_modal();  // FLTK makes it transient for the saver window
  ShowDialogWindow(*box, true);
  if (!fl_display) return;
  // A window manager keeps the full-screen saver above ordinary windows.
  x11::AddWindowStates(fl_display, fl_xid(box.get()), {"_NET_WM_STATE_ABOVE"});
  XRaiseWindow(fl_display, fl_xid(box.get()));
  FocusWhenViewable(*box);
  while (box->shown() && !form.Closed()) Fl::wait();
}

}  // namespace

void ReportSaverErrorsInMessageBoxes(const TfrMavu& form) {
  SetErrorReporter([&form, shown = std::set<std::string>()](const std::string& message) mutable {
    if (shown.insert(message).second) ShowAboveSaver(message, form);
  });
}

}  // namespace mavu
