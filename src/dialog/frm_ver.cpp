#include "dialog/frm_ver.h"

#include <FL/Fl_Button.H>

#include <cstring>

namespace mavu {

TfrVer::TfrVer() : form_(ParseLayout(k_frmVer_layout)) {
  window().xclass("TfrVer");
  form_.Get<Fl_Button>("bt_OK").callback(bt_OKClick, this);
  // Closing through the frame counts as Cancel, as for any dialog.
  window().callback([](Fl_Widget* w, void* self) {
    static_cast<TfrVer*>(self)->result_ = ModalResult::Cancel;
    w->hide();
  }, this);
}

TfrVer* TfrVer::Of(Fl_Window& window) {
  // The window's callback, which closes the box, is given the box itself.
  if (!window.xclass() || std::strcmp(window.xclass(), "TfrVer") != 0) return nullptr;
  return static_cast<TfrVer*>(window.user_data());
}

void TfrVer::bt_OKClick(Fl_Widget*, void* self) {
  auto* ver = static_cast<TfrVer*>(self);
  ver->result_ = ModalResult::Ok;
  ver->window().hide();
}

}  // namespace mavu
