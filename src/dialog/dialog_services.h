// What the settings dialog needs from the world around it: the settings file,
// the program folder, the file and folder choosers, the help viewer, message
// boxes and modal windows. The program uses DesktopServices; tests answer
// with their own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/runtime/desktop_open.h"

class Fl_Window;

namespace mavu {

enum class MessageKind { Information, Error };

class DialogServices {
 public:
  virtual ~DialogServices() = default;

  virtual std::string ProgramFolder();  // ExecutableFolder()
  virtual void LoadSettings();          // mavu::LoadSettings()
  virtual void SaveSettings();          // mavu::SaveSettings()

  // A file-open chooser; nullopt when the user cancels. `filter` uses FLTK's
  // "Name\tpattern\n..." form; the first filter is preselected.
  virtual std::optional<std::string> OpenPicture(const std::string& title,
                                                 const std::string& filter) = 0;
  // A folder chooser opened at `start`; nullopt when the user cancels.
  virtual std::optional<std::string> ChooseFolder(const std::string& start) = 0;
  // Opens a file with the desktop's handler, without waiting for it. When the
  // handler cannot be started, or ends with a failure, `failed` runs with
  // the reason: at once, or later on the GUI thread.
  virtual void OpenWithDesktop(const std::string& path,
                               std::function<void(const std::string& reason)> failed) = 0;
  virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;
  // Shows `window` modally and returns once it is closed.
  virtual void RunModal(Fl_Window& window) = 0;
};

// The real thing: FLTK's choosers, xdg-open and the program's message box.
class DesktopServices : public DialogServices {
 public:
  std::optional<std::string> OpenPicture(const std::string& title,
                                         const std::string& filter) override;
  std::optional<std::string> ChooseFolder(const std::string& start) override;
  void OpenWithDesktop(const std::string& path,
                       std::function<void(const std::string& reason)> failed) override;
  void ShowMessage(const std::string& text, MessageKind kind) override;
  void RunModal(Fl_Window& window) override;
};

// Why opening a file with the desktop's handler failed, in the dialog's
// words; nullopt when it did not fail.
std::optional<std::string> DesktopOpenFailure(const DesktopOpenResult& result);

}  // namespace mavu
