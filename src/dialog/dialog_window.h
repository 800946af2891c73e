// Showing the settings mode's windows: each with its own WM_CLASS (never the
// saver's), centred, kept off the taskbar, and with or without a close box.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>

#include <memory>
#include <string>

namespace mavu {

// The class every settings-mode window without one of its own gets.
inline constexpr const char* kSettingsWindowClass = "Mavu32Settings";
inline constexpr const char* kMessageWindowClass = "Mavu32Message";
inline constexpr const char* kChooserWindowClass = "Mavu32Chooser";

// Puts the window in the middle of the primary screen (needs the display).
void CentreOnScreen(Fl_Window& window);

// Shows the window with the dialogs' icon and then marks it skip-taskbar.
// With `closable` false the window manager is asked for a frame without a
// close box or window menu, and the window ignores close requests (and Escape).
void ShowDialogWindow(Fl_Window& window, bool closable);

// Asks the window manager for a dialog frame: title and border, moving, and
// the close box and window menu only when `closable`.
void SetDialogDecorations(Fl_Window& window, bool closable);

// Brings a shown window that FLTK laid out in its own pixels (a chooser's)
// to the dialogs' scale: the window and every control in it grow by the
// scale, from where they stand, and the window is centred again. Nothing
// changes at scale 1.
void ScaleShownWindow(Fl_Window& window);

// Centres a window, shows it modally and returns once it is hidden.
void RunModalWindow(Fl_Window& window);

// The program's message box: text, an icon for its kind and an "OK" button,
// modal, titled "Mavu32".
void ShowMessageBox(const std::string& text, bool error);

// The same box, built but not shown, for callers that run it themselves.
std::unique_ptr<Fl_Double_Window> MakeMessageBox(const std::string& text, bool error);

}  // namespace mavu
