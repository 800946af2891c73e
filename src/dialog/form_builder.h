// Builds a form's window and controls from its layout table and finds the
// controls again by name.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialog/form_layouts.h"

namespace mavu {

class BuiltForm {
 public:
  // The first control of the table must be the form. Controls are created in
  // table order, so a parent must come before its children. Places, sizes
  // and font sizes are taken at the dialogs' scale (DialogScale()).
  explicit BuiltForm(std::vector<LayoutControl> table);
  ~BuiltForm();
  BuiltForm(const BuiltForm&) = delete;
  BuiltForm& operator=(const BuiltForm&) = delete;

  Fl_Double_Window& window() { return *window_; }
  const std::vector<LayoutControl>& table() const { return table_; }

  // The control called `name`, or nullptr.
  Fl_Widget* Find(const std::string& name) const;
  // The control called `name` as a T; throws std::logic_error when there is
  // none of that kind (a mismatch between the table and the code).
  template <class T>
  T& Get(const std::string& name) const {
    T* w = dynamic_cast<T*>(Find(name));
    if (!w) throw std::logic_error("form has no control " + name + " of the expected kind");
    return *w;
  }
  // The "tag" given to a control in the table, 0 when it has none.
  int Tag(const Fl_Widget* w) const;

 private:
  Fl_Widget* Create(const LayoutControl& table_row);

  std::vector<LayoutControl> table_;
  std::unique_ptr<Fl_Double_Window> window_;
  std::map<std::string, Fl_Widget*> by_name_;
  std::map<const Fl_Widget*, int> tags_;
  std::vector<std::string> captions_;  // FLTK keeps label pointers; the strings live here
};

// Where a child's layout position is measured from: the parent's inside
// top-left corner (a window's origin is 0,0 for its children).
int ClientLeft(const Fl_Widget& parent);
int ClientTop(const Fl_Widget& parent);

}  // namespace mavu
