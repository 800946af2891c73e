// The settings dialog: ten picture rows (motion, speed, overlay, file), the
// sound settings, and the O.K, Cancel, Help and About buttons. It shows the
// settings it reads at creation, takes the controls back into them on O.K
// and hands them to be saved.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>

#include <deque>
#include <string>

#include "settings/settings.h"
#include "dialog/dialog_services.h"
#include "dialog/dialog_widgets.h"
#include "dialog/form_builder.h"
#include "dialog/frm_ver.h"

namespace mavu {

inline constexpr const char* kPictureChooserTitle = "画像ﾌｧｲﾙの指定";
// JPEG files go by any of their usual extensions; the chooser matches without
// regard to case.
inline constexpr const char* kPictureFilter = "BMP\t*.bmp\nJPG\t*.{jpg,jpeg,jpe}";
inline constexpr const char* kHelpFileName = "mavu32.hlp";
// The help page that ships with the program, opened when there is no help file.
inline constexpr const char* kHelpPageName = "mavu32_help.html";

// The filter the picture chooser opens on for a row that names `file`: JPG
// (1) for a JPEG name, else BMP (0).
int PictureFilterIndex(const std::string& file);

class TfrSetOp {
 public:
  explicit TfrSetOp(DialogServices& services);
  TfrSetOp(const TfrSetOp&) = delete;
  TfrSetOp& operator=(const TfrSetOp&) = delete;

  Fl_Double_Window& window() { return form_.window(); }
  const BuiltForm& form() const { return form_; }
  // How the dialog was closed: Pending while it is open.
  ModalResult Result() const { return result_; }

  // Fills the lists, loads the settings and shows them.
  void FormCreate();
  // Shows the rows again; runs when the window is shown.
  void FormShow();
  // Centres the window, runs FormShow (inside the application-wide error
  // handler) and shows it.
  void Show();

  void bt1Click(Fl_Widget* sender);  // the browse button of any row, by its tag
  void btOtoPathSetClick();
  void Button3Click();
  void btVerClick();
  void btOkClick();
  void btCanClick();

  // Row N's controls, found by name (N = 1..10).
  DropList& cb(int n) const { return form_.Get<DropList>("cb" + std::to_string(n)); }
  DropList& sp(int n) const { return form_.Get<DropList>("sp" + std::to_string(n)); }
  DropList& kasa(int n) const { return form_.Get<DropList>("kasa" + std::to_string(n)); }
  Fl_Input& tx(int n) const { return form_.Get<Fl_Input>("tx" + std::to_string(n)); }
  Fl_Button& bt(int n) const { return form_.Get<Fl_Button>("bt" + std::to_string(n)); }
  Fl_Input& txOtoPath() const { return form_.Get<Fl_Input>("txOtoPath"); }
  Fl_Input& otoKan() const { return form_.Get<Fl_Input>("otoKan"); }
  UpDown& UpDown1() const { return form_.Get<UpDown>("UpDown1"); }
  Fl_Check_Button& otoNasi() const { return form_.Get<Fl_Check_Button>("otoNasi"); }

  // The settings as the dialog holds them: as read at creation, and as taken
  // from the controls once O.K was clicked (also when the save failed).
  const Settings& settings() const { return settings_; }
  // The program's folder, where the help file lies.
  std::string AppPath;

 private:
  void FillLists();
  void ShowRows();
  void TakeRows();
  void Close(ModalResult result);
  void Connect(const std::string& name, void (TfrSetOp::*handler)());

  struct Binding {
    TfrSetOp* form;
    void (TfrSetOp::*handler)();
    std::string name;  // the handler's, such as "btOkClick"
  };

  DialogServices& services_;
  Settings settings_;
  BuiltForm form_;
  std::deque<Binding> bindings_;  // the buttons' user data; a deque keeps addresses stable
  ModalResult result_ = ModalResult::Pending;
};

}  // namespace mavu
