/*
 * Shows the settings dialogs and message boxes with the frame, icon and taskbar hints they need.
 * RunModalWindow centres a window, makes it modal, shows it through ShowDialogWindow and runs the
 * event loop until it is hidden. The hints are properties of the X window, so they're set only
 * after show() has created it. MakeMessageBox only builds its window; ShowMessageBox also runs and
 * destroys it.
 */
#include "settings/dialog_window.h"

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

#include "platform/x11_window.h"
#include "settings/dialog_fonts.h"

#include "mavu32_icon.xpm"

namespace mavu {

namespace {

// _MOTIF_WM_HINTS: the one widely honoured way to drop a frame's close box.
struct MotifHints {
  // Xlib takes format 32 data as an array of C longs, even where a long is 64 bits, so the fields
  // must keep this type and order.
  unsigned long flags, functions, decorations;
  long input_mode;
  unsigned long status;
};
constexpr unsigned long kHintsFunctions = 1, kHintsDecorations = 2;
constexpr unsigned long kFuncMove = 4, kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorMenu = 16, kDecorTitle = 8;

// Takes the place of FLTK's default window callback, which would hide the window on a close
// request.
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
  // The screen's origin is added because it needn't be 0,0. A 400x200 window on a 1920x1080 screen
  // at the origin lands at 760,440.
  window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);
}

void SetDialogDecorations(Fl_Window& window, bool closable) {
  if (!fl_display || !window.shown()) return;
  // The flags say that both the functions and decorations fields count. Without closable they are
  // 4 and 10; with it, 36 and 26.
  MotifHints hints{kHintsFunctions | kHintsDecorations, kFuncMove, kDecorBorder | kDecorTitle, 0, 0};
  if (closable) {
    hints.functions |= kFuncClose;
    hints.decorations |= kDecorMenu;
  }
  const Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  // The final 5 counts the longs in MotifHints and must follow any change to the struct.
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
}

void RunModalWindow(Fl_Window& window) {
  CentreOnScreen(window);
  // Has to come before show(), since FLTK applies modality when it shows the window.
  window.set_modal();
  ShowDialogWindow(window, true);
  while (window.shown()) Fl::wait();
}

namespace {

constexpr int kMargin = 16, kIcon = 32, kButtonW = 75, kButtonH = 25;

Fl_Box* MakeIcon(bool error) {
  auto* icon = new Fl_Box(FL_OVAL_BOX, kMargin, kMargin, kIcon, kIcon, error ? "X" : "i");
  icon->color(error ? FL_RED : FL_BLUE);
  icon->labelcolor(FL_WHITE);
  icon->labelfont(FormBoldFont());
  icon->labelsize(18);
  return icon;
}

}  // namespace

std::unique_ptr<Fl_Double_Window> MakeMessageBox(const std::string& message_text, bool error) {
  // A label reads '@' as the start of a symbol; "@@" draws a plain '@'.
  std::string text;
  for (char c : message_text) text += c == '@' ? std::string("@@") : std::string(1, c);
  // fl_measure uses the current font, so the label's font and size are set first.
  fl_font(FormFont(), kFormFontSize);
  // A starting width of 0 turns wrapping off; lines break only at the text's own newlines.
  int text_w = 0, text_h = 0;
  fl_measure(text.c_str(), text_w, text_h, 0);
  text_w = std::max(text_w, 120);
  text_h = std::max(text_h, kIcon);
  // Three margins: left, between icon and text, right. At the minimum text size of 120x32 the
  // window is 200x105 and the button sits at 62,64.
  const int w = kMargin * 3 + kIcon + text_w;
  const int h = kMargin * 3 + text_h + kButtonH;
  // Keeps the new window from becoming a child of a group still open. Its constructor then makes
  // it the current group, so the widgets made up to end() belong to it and are deleted with it.
  Fl_Group::current(nullptr);
  auto box = std::make_unique<Fl_Double_Window>(w, h, "Mavu32");
  box->xclass(kMessageWindowClass);
  MakeIcon(error);
  auto* message = new Fl_Box(FL_NO_BOX, kMargin * 2 + kIcon, kMargin, text_w, text_h, nullptr);
  // The text is a local string, so the label needs its own copy.
  message->copy_label(text.c_str());
  message->labelfont(FormFont());
  message->labelsize(kFormFontSize);
  message->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP);
  auto* ok = new Fl_Return_Button((w - kButtonW) / 2, h - kMargin - kButtonH, kButtonW, kButtonH, "OK");
  ok->labelfont(FormFont());
  ok->labelsize(kFormFontSize);
  // Hiding the window ends the loop in RunModalWindow.
  ok->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
  box->end();
  return box;
}

// The temporary owner lives to the end of this statement, so the window outlasts its modal loop.
void ShowMessageBox(const std::string& text, bool error) { RunModalWindow(*MakeMessageBox(text, error)); }

}  // namespace mavu
