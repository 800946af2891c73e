#include "dialog/dialog_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <memory>
#include <set>

#include "settings/state.h"
#include "platform/runtime/app_errors.h"
#include "platform/x11/x11_window.h"
#include "dialog/dialog_window.h"
#include "settings/settings_file.h"

namespace mavu {

std::string DialogServices::ProgramFolder() { return ExecutableFolder(); }
void DialogServices::LoadSettings() { mavu::LoadSettings(); }
void DialogServices::SaveSettings() { mavu::SaveSettings(); }

namespace {

// FLTK's choosers make their windows inside show(); while one runs, this
// marks each new window skip-taskbar, gives it a readable title and brings
// it to the dialogs' scale. A window shown again keeps the size it was
// given, so each is scaled once.
std::set<Window> hinted_windows;
std::set<Fl_Window*> scaled_windows;

void HintChooserWindows(void*) {
  Fl::repeat_timeout(0.05, HintChooserWindows);
  RunHandler("HintChooserWindows", [] {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
      if (!w->shown() || !fl_display) continue;
      if (hinted_windows.insert(fl_xid(w)).second) {
        x11::SkipTaskbar(fl_display, fl_xid(w));
        if (w->label()) x11::SetWindowTitle(fl_display, fl_xid(w), w->label());
      }
      if (scaled_windows.insert(w).second) ScaleShownWindow(*w);
    }
  });
}

// The windows already open (the dialog) are not the chooser's.
void MarkOpenWindows() {
  scaled_windows.clear();  // the last chooser's windows went with it
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (!w->shown()) continue;
    hinted_windows.insert(fl_xid(w));
    scaled_windows.insert(w);
  }
}

std::optional<std::string> RunChooser(Fl_Native_File_Chooser& chooser) {
  const std::string previous = Fl_Window::default_xclass() ? Fl_Window::default_xclass() : "";
  Fl_Window::default_xclass(kChooserWindowClass);
  MarkOpenWindows();
  Fl::add_timeout(0.05, HintChooserWindows);
  const int result = chooser.show();
  Fl::remove_timeout(HintChooserWindows);
  Fl_Window::default_xclass(previous.empty() ? nullptr : previous.c_str());
  if (result != 0 || !chooser.filename()) return std::nullopt;
  return std::string(chooser.filename());
}

// A message box that comes up while another modal window (the about box) is
// open would lie beneath it and block it: it waits until that one is closed.
void RunWhenNoModal(void* data) {
  if (Fl::modal()) {
    Fl::repeat_timeout(0.2, RunWhenNoModal, data);
    return;
  }
  const std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
  (*run)();
}

}  // namespace

std::optional<std::string> DesktopServices::OpenPicture(const std::string& title,
                                                        const std::string& filter) {
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
  chooser.title(title.c_str());
  chooser.filter(filter.c_str());
  chooser.filter_value(0);
  return RunChooser(chooser);
}

std::optional<std::string> DesktopServices::ChooseFolder(const std::string& start) {
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
  chooser.title("フォルダの選択");
  if (!start.empty()) chooser.directory(start.c_str());
  return RunChooser(chooser);
}

void DesktopServices::OpenWithDesktop(const std::string& path,
                                      std::function<void(const std::string& reason)> failed) {
  OpenWithXdg(path, [failed = std::move(failed)](const DesktopOpenResult& result) {
    if (const auto reason = DesktopOpenFailure(result))
      RunWhenNoModal(new std::function<void()>([failed, reason] { failed(*reason); }));
  });
}

void DesktopServices::ShowMessage(const std::string& text, MessageKind kind) {
  ShowMessageBox(text, kind == MessageKind::Error);
}

void DesktopServices::RunModal(Fl_Window& window) { RunModalWindow(window); }

// xdg-open's own exit codes: 2 a file that does not exist, 3 no program
// found for the file, 4 the program it found failed.
std::optional<std::string> DesktopOpenFailure(const DesktopOpenResult& result) {
  if (!result.started) return "xdg-open を実行できません";
  if (result.signal != 0)
    return "xdg-open がシグナル " + std::to_string(result.signal) + " で終わりました";
  const std::string code = " (xdg-open の終了コード " + std::to_string(result.exit_code) + ")";
  switch (result.exit_code) {
    case 0: return std::nullopt;
    case 2: return "ファイルがありません" + code;
    case 3: return "このファイルを開くプログラムがありません" + code;
    default: return "ファイルを開くプログラムが失敗しました" + code;
  }
}

}  // namespace mavu
