/*
 * Connects the settings dialogs to the desktop: file and folder choosers, opening a path with
 * xdg-open, message boxes and modal windows. Both choosers run through RunChooser, which swaps the
 * window class and runs a timer for as long as show() blocks. Timers also reap the launched
 * process, so that part depends on the FLTK event loop running.
 */
#include "settings/dialog_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <set>

#include "app/globals.h"
#include "platform/app_errors.h"
#include "platform/x11_window.h"
#include "settings/dialog_window.h"
#include "settings/settings_file.h"

extern char** environ;

namespace mavu {

std::string DialogServices::ProgramFolder() { return ExecutableFolder(); }
// The qualifier selects the free function; a bare name would find this method first.
void DialogServices::LoadSettings() { mavu::LoadSettings(); }
void DialogServices::SaveSettings() { mavu::SaveSettings(); }

namespace {

// FLTK's choosers make their windows inside show(); while one runs, this
// marks each new window skip-taskbar.
std::set<Window> hinted_windows;

void HintChooserWindows(void*) {
  // Timeouts fire once, so it re-arms itself, and does so first, before anything below can end the
  // handler early.
  Fl::repeat_timeout(0.05, HintChooserWindows);
  RunHandler("HintChooserWindows", [] {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
      if (!w->shown() || !fl_display) continue;
      // insert() reports true only for an id not seen before, so later ticks skip windows already
      // marked.
      if (hinted_windows.insert(fl_xid(w)).second) x11::SkipTaskbar(fl_display, fl_xid(w));
    }
  });
}

std::optional<std::string> RunChooser(Fl_Native_File_Chooser& chooser) {
  // Copied, because the pointer may not survive setting the new class. An empty string stands for
  // none and goes back as null.
  const std::string previous = Fl_Window::default_xclass() ? Fl_Window::default_xclass() : "";
  Fl_Window::default_xclass(kChooserWindowClass);
  Fl::add_timeout(0.05, HintChooserWindows);
  const int result = chooser.show();
  Fl::remove_timeout(HintChooserWindows);
  Fl_Window::default_xclass(previous.empty() ? nullptr : previous.c_str());
  // show() gives 0 for a choice, 1 for cancel and -1 for an error; the last two both end as no
  // choice.
  if (result != 0 || !chooser.filename()) return std::nullopt;
  return std::string(chooser.filename());
}

// Reaps the help viewer's launcher once it has ended, without blocking.
void ReapChild(void* data) {
  const auto pid = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(data));
  // waitpid returns 0 only while the child still runs. Its pid (reaped) or -1 (nothing to wait
  // for) ends the polling.
  if (waitpid(pid, nullptr, WNOHANG) == 0) Fl::repeat_timeout(0.5, ReapChild, data);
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

bool DesktopServices::OpenWithDesktop(const std::string& path) {
  // An argument list, never a shell command line: the path is passed as is.
  std::string program = "xdg-open", argument = path;
  // argv needs writable char pointers, hence the local strings, which must live until the spawn
  // call returns.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  Fl::add_timeout(0.5, ReapChild, reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
  // True means the launcher started, not that it managed to open the path.
  return true;
}

void DesktopServices::ShowMessage(const std::string& text, MessageKind kind) {
  ShowMessageBox(text, kind == MessageKind::Error);
}

void DesktopServices::RunModal(Fl_Window& window) { RunModalWindow(window); }

}  // namespace mavu
