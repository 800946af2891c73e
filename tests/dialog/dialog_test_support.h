// A stand-in for the dialog's world: a test writes what "the settings file"
// holds into `file`, the choosers answer from fields, and every message, save
// and modal window is recorded.
#pragma once

#include <FL/Fl_Window.H>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_services.h"
#include "settings/settings.h"

namespace mavu::test {

class FakeServices : public DialogServices {
 public:
  std::string folder = "/nonexistent/";
  Settings file;                                 // what LoadSettings reads
  std::function<void()> on_save;                 // may throw, as SaveSettings does
  int saves = 0;
  Settings saved;                                // what the last save was handed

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
  Settings LoadSettings() override { return file; }
  void SaveSettings(const Settings& settings) override {
    ++saves;
    if (on_save) on_save();
    saved = settings;
  }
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

}  // namespace mavu::test
