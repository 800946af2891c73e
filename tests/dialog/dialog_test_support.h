// A stand-in for the dialog's world: the settings file is the globals (a
// test writes what "the file" holds into `file`), the choosers answer from
// fields, and every message, save and modal window is recorded.
#pragma once

#include <FL/Fl_Window.H>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/state.h"
#include "dialog/dialog_services.h"

namespace mavu::test {

struct Entry {
  std::string Fname;
  int Sp = 0, MvType = 0, Kasa = 1;
  bool operator==(const Entry&) const = default;
};

// What the settings file holds, as LoadSettings would read it.
struct FileState {
  SSAVEDAT wav;
  std::array<Entry, kMaxSprites> entries{};
};

class FakeServices : public DialogServices {
 public:
  std::string folder = "/nonexistent/";
  FileState file;
  std::function<void()> on_save;  // may throw, as SaveSettings does
  int saves = 0;
  FileState saved;  // the globals at the last save

  std::optional<std::string> picture_answer, folder_answer;
  std::string picture_title, picture_filter, folder_start;
  int picture_calls = 0;
  int picture_filter_shown = -1;

  std::optional<std::string> desktop_failure;  // the reason the handler reports
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, MessageKind>> messages;
  std::function<void(Fl_Window&)> on_modal;
  std::vector<std::string> modal_classes;

  std::string ProgramFolder() override { return folder; }
  void LoadSettings() override;
  void SaveSettings() override;
  std::optional<std::string> OpenPicture(const std::string& title, const std::string& filter,
                                         int shown) override {
    ++picture_calls;
    picture_title = title;
    picture_filter = filter;
    picture_filter_shown = shown;
    return picture_answer;
  }
  std::optional<std::string> ChooseFolder(const std::string& start) override {
    folder_start = start;
    return folder_answer;
  }
  void OpenWithDesktop(const std::string& path,
                       std::function<void(const std::string& reason)> failed) override {
    opened.push_back(path);
    if (desktop_failure) failed(*desktop_failure);
  }
  void ShowMessage(const std::string& text, MessageKind kind) override {
    messages.emplace_back(text, kind);
  }
  void RunModal(Fl_Window& window) override {
    modal_classes.push_back(window.xclass() ? window.xclass() : "");
    if (on_modal) on_modal(window);
  }
};

// The globals as a FileState.
FileState Snapshot();

}  // namespace mavu::test
