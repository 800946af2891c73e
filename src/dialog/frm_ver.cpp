#include "dialog/frm_ver.h"

#include <FL/Fl_Button.H>

namespace mavu {

TfrVer* frVer = nullptr;

TfrVer::TfrVer() : form_(ParseLayout(k_frmVer_layout)) {
  window().xclass("TfrVer");
  form_.Get<Fl_Button>("bt_OK").callback(bt_OKClick, this);
  // Closing through the frame counts as Cancel, as for any dialog.
  window().callback([](Fl_Widget* w, void* self) {
    static_cast<TfrVer*>(self)->result_ = ModalResult::Cancel;
    w->hide();
  }, this);
}

void TfrVer::bt_OKClick(Fl_Widget*, void* self) {
  auto* ver = static_cast<TfrVer*>(self);
  ver->result_ = ModalResult::Ok;
  ver->window().hide();
}

}  // namespace mavu
