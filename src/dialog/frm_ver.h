// The about box: the product line and an O.K button that closes it.
#pragma once

#include "dialog/form_builder.h"
#include "dialog/modal_result.h"

namespace mavu {

class TfrVer {
 public:
  TfrVer();
  // The about box whose window `window` is; nullptr for any other window.
  static TfrVer* Of(Fl_Window& window);
  Fl_Double_Window& window() { return form_.window(); }
  const BuiltForm& form() const { return form_; }
  ModalResult Result() const { return result_; }

 private:
  static void bt_OKClick(Fl_Widget*, void* self);

  BuiltForm form_;
  ModalResult result_ = ModalResult::Pending;
};

}  // namespace mavu
