/*
 * Shows, centres and rescales FLTK windows, and sets X11 properties where the window manager has
 * to be told something. RunModalWindow is the common path: it centres the window, makes it modal,
 * shows it through ShowDialogWindow and handles events until it is hidden. ShowMessageBox builds
 * its box from measured text and sends it down that path. The property calls need the X window's
 * id, so they come after show().
 */
#include "dialog/dialog_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/x11/x11_window.h"
#include "dialog/dialog_fonts.h"
#include "dialog/dialog_scale.h"

#include "mavu32_icon.xpm"

namespace mavu {

namespace {

// _MOTIF_WM_HINTS: the one widely honoured way to drop a frame's close box.
struct MotifHints {
  // Xlib reads format-32 property data as an array of longs, even where a long has 64 bits, so the
  // fields must keep this size and order.
  unsigned long flags, functions, decorations;
  long input_mode;
  unsigned long status;
};
constexpr unsigned long kHintsFunctions = 1, kHintsDecorations = 2;
constexpr unsigned long kFuncMove = 4, kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorMenu = 16, kDecorTitle = 8;

// FLTK's default window callback hides the window; this empty one leaves it open.
void IgnoreClose(Fl_Widget*, void*) {}

// The dialogs' icon, with its transparent parts, made once from the pixmap
// compiled in; the window keeps a copy of it.
const Fl_RGB_Image* DialogIcon() {
  static const Fl_Pixmap pixmap(mavu32_icon_xpm);
  static const Fl_RGB_Image icon(&pixmap);
  return &icon;
}

}  // namespace

void CentreOnScreen(Fl_Window& window) {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  // The screen's own origin counts too: a 400-pixel window on a 1920-pixel screen starting at 0
  // lands at 760.
  window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);
}

void SetDialogDecorations(Fl_Window& window, bool closable) {
  if (!fl_display || !window.shown()) return;
  MotifHints hints{kHintsFunctions | kHintsDecorations, kFuncMove, kDecorBorder | kDecorTitle, 0, 0};
  if (closable) {
    hints.functions |= kFuncClose;
    hints.decorations |= kDecorMenu;
  }
  const Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  // The last argument counts longs, not bytes, and has to match the fields of MotifHints.
  XChangeProperty(fl_display, fl_xid(&window), atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);
  XFlush(fl_display);
}

void ShowDialogWindow(Fl_Window& window, bool closable) {
  if (!closable) window.callback(IgnoreClose);
  window.icon(DialogIcon());
  window.show();
  if (!fl_display) return;
  SetDialogDecorations(window, closable);
  x11::SkipTaskbar(fl_display, fl_xid(&window));
  if (window.label()) x11::SetWindowTitle(fl_display, fl_xid(&window), window.label());
}

namespace {

struct Placed {
  Fl_Widget* widget;
  int x, y, w, h;
};

// Children of a plain group share the window's coordinates, so one list can hold them at any
// depth. Those of a nested window are measured from that window and are not collected.
void CollectControls(Fl_Group& group, std::vector<Placed>& out) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    out.push_back({child, child->x(), child->y(), child->w(), child->h()});
    if (Fl_Group* inner = child->as_group(); inner && !child->as_window())
      CollectControls(*inner, out);
  }
}

}  // namespace

void ScaleShownWindow(Fl_Window& window) {
  if (DialogScale() == 1.0) return;
  // FLTK would stretch the children by its own rules on resize; they are
  // placed afresh from where they stood, and the groups remember that.
  std::vector<Placed> controls;
  // Has to run before size(), which already moves the children.
  CollectControls(window, controls);
  window.size(Scaled(window.w()), Scaled(window.h()));
  // Calls the base resize() so that a group does not move its own children a second time. At 1.5 a
  // control at 20,10 of 80 by 24 goes to 30,15 and 120 by 36.
  for (const Placed& c : controls)
    c.widget->Fl_Widget::resize(Scaled(c.x), Scaled(c.y), Scaled(c.w), Scaled(c.h));
  for (const Placed& c : controls)
    if (Fl_Group* group = c.widget->as_group()) group->init_sizes();
  window.init_sizes();
  if (window.shown()) CentreOnScreen(window);
  window.redraw();
}

// The window must outlive the call: the loop ends when it is hidden, and nothing here deletes it.
void RunModalWindow(Fl_Window& window) {
  CentreOnScreen(window);
  window.set_modal();
  ShowDialogWindow(window, true);
  while (window.shown()) Fl::wait();
}

namespace {

// The message box's measures at the dialogs' scale.
struct BoxMetrics {
  // The values are worked out anew for each object, so a box follows the scale in force when it is
  // built.
  int margin = Scaled(16), icon = Scaled(32), icon_text = Scaled(18);
  int button_w = Scaled(75), button_h = Scaled(25), min_text_w = Scaled(120);
  int text = Scaled(kFormFontSize);
};

// The icon joins the current group, so this has to be called while the box is still open for
// children.
Fl_Box* MakeIcon(bool error, const BoxMetrics& m) {
  auto* icon = new Fl_Box(FL_OVAL_BOX, m.margin, m.margin, m.icon, m.icon, error ? "X" : "i");
  icon->color(error ? FL_RED : FL_BLUE);
  icon->labelcolor(FL_WHITE);
  icon->labelfont(FormBoldFont());
  icon->labelsize(m.icon_text);
  return icon;
}

}  // namespace

std::unique_ptr<Fl_Double_Window> MakeMessageBox(const std::string& message_text, bool error) {
  // A label reads '@' as the start of a symbol; "@@" draws a plain '@'.
  std::string text;
  for (char c : message_text) text += c == '@' ? std::string("@@") : std::string(1, c);
  const BoxMetrics m;
  // fl_measure() uses the current font, which must therefore match the label's font and size set
  // below.
  fl_font(FormFont(), m.text);
  int text_w = 0, text_h = 0;
  fl_measure(text.c_str(), text_w, text_h, 0);
  text_w = std::max(text_w, m.min_text_w);
  text_h = std::max(text_h, m.icon);
  // At scale 1 a short text is widened to 120 and heightened to 32, giving a box of 48 + 32 + 120
  // = 200 by 48 + 32 + 25 = 105.
  const int w = m.margin * 3 + m.icon + text_w;
  const int h = m.margin * 3 + text_h + m.button_h;
  Fl_Group::current(nullptr);
  auto box = std::make_unique<Fl_Double_Window>(w, h, "Mavu32");
  box->xclass(kMessageWindowClass);
  MakeIcon(error, m);
  auto* message = new Fl_Box(FL_NO_BOX, m.margin * 2 + m.icon, m.margin, text_w, text_h, nullptr);
  // `text` ends with this function, so the label needs its own copy.
  message->copy_label(text.c_str());
  message->labelfont(FormFont());
  message->labelsize(m.text);
  message->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP);
  auto* ok = new Fl_Return_Button((w - m.button_w) / 2, h - m.margin - m.button_h, m.button_w,
                                  m.button_h, "OK");
  ok->labelfont(FormFont());
  ok->labelsize(m.text);
  // Hiding is enough to end RunModalWindow's loop; the unique_ptr's owner deletes the box.
  ok->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
  box->end();
  return box;
}

void ShowMessageBox(const std::string& text, bool error) { RunModalWindow(*MakeMessageBox(text, error)); }

}  // namespace mavu
