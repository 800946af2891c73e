// The about box: the product line and an O.K button that closes it.
#pragma once

#include "dialog/form_builder.h"
#include "dialog/modal_result.h"

namespace mavu {

class TfrVer {
 public:
  TfrVer();
  Fl_Double_Window& window() { return form_.window(); }
  const BuiltForm& form() const { return form_; }
  ModalResult Result() const { return result_; }

 private:
  static void bt_OKClick(Fl_Widget*, void* self);

  BuiltForm form_;
  ModalResult result_ = ModalResult::Pending;
};

// The about box while it is open, else nullptr.
extern TfrVer* frVer;

}  // namespace mavu
