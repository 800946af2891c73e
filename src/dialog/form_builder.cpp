/*
 * Turns the rows of a layout table into live FLTK widgets. The constructor walks the table once;
 * for each row Create scales the measures, looks up the parent among the controls made so far,
 * builds the widget inside it and then sets font, caption and buddy. Parents and buddies must
 * therefore come earlier in the table, and a row that breaks this throws std::logic_error. FLTK
 * groups delete their children, so the maps hold plain pointers that are valid only as long as the
 * window.
 */
#include "dialog/form_builder.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scroll.H>

#include "dialog/dialog_fonts.h"
#include "dialog/dialog_scale.h"
#include "dialog/dialog_widgets.h"

namespace mavu {

namespace {

// "a|b" gives two items, "a||b" keeps an empty one in the middle, and an empty list gives none.
std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (!list.empty()) {
    const std::size_t bar = list.find('|', start);
    items.push_back(list.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return items;
}

// `c` has already been through AtScale, so its sizes must not be scaled again; x and y are ready
// window coordinates.
Fl_Widget* MakeLabel(const LayoutControl& c, int x, int y) {
  auto* box = new Fl_Box(FL_NO_BOX, x, y, c.width, c.height, nullptr);
  // With neither a left nor a right bit FLTK centres the text.
  const Fl_Align horizontal = c.Extra("align") == "center" ? 0 : FL_ALIGN_LEFT;
  box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | horizontal);
  if (c.Has("bold")) box->labelfont(FormBoldFont());
  box->labelcolor(FL_BLACK);
  return box;
}

Fl_Widget* MakeDropList(const LayoutControl& c, int x, int y) {
  auto* list = new DropList(x, y, c.width, c.height);
  for (const std::string& item : Items(c.Extra("items"))) list->AddItem(item);
  list->SetItemIndex(-1);
  return list;
}

Fl_Widget* MakeUpDown(const LayoutControl& c, int x, int y) {
  auto* ud = new UpDown(x, y, c.width, c.height);
  // The range has to come first, because SetPosition clamps: with max=200, a pos of 150 would be
  // cut to the default maximum of 100.
  ud->SetRange(c.ExtraInt("min", 0), c.ExtraInt("max", 100));
  ud->SetPosition(c.ExtraInt("pos", 0));
  return ud;
}

// The new widget joins the current group, which Create sets to the parent beforehand.
Fl_Widget* MakeControl(const LayoutControl& c, int x, int y) {
  const int w = c.width, h = c.height;
  if (c.kind == "group") return new GroupBox(x, y, w, h, nullptr);
  if (c.kind == "bevel") return new Fl_Box(FL_THIN_DOWN_FRAME, x, y, w, h, nullptr);
  if (c.kind == "label") return MakeLabel(c, x, y);
  if (c.kind == "scroll") {
    auto* scroll = new Fl_Scroll(x, y, w, h);
    scroll->box(FL_DOWN_FRAME);
    // This width is FLTK's setting, not a table value, so AtScale has not covered it.
    scroll->scrollbar_size(Scaled(Fl::scrollbar_size()));
    return scroll;
  }
  if (c.kind == "droplist") return MakeDropList(c, x, y);
  if (c.kind == "edit") return new Edit(x, y, w, h);
  if (c.kind == "button") return new Fl_Button(x, y, w, h);
  if (c.kind == "check") return new Fl_Check_Button(x, y, w, h);
  if (c.kind == "updown") return MakeUpDown(c, x, y);
  throw std::logic_error("layout: unknown kind " + c.kind + " of " + c.name);
}

void ApplyFont(Fl_Widget& w) {
  // Only FLTK's default label font is replaced, so the bold font given by MakeLabel survives.
  if (w.labelfont() == FL_HELVETICA) w.labelfont(FormFont());
  w.labelsize(Scaled(kFormFontSize));
  if (auto* input = dynamic_cast<Fl_Input*>(&w)) {
    input->textfont(FormFont());
    input->textsize(Scaled(kFormFontSize));
  } else if (auto* menu = dynamic_cast<Fl_Menu_*>(&w)) {
    menu->textfont(FormFont());
    menu->textsize(Scaled(kFormFontSize));
  }
}

// The control as it is built: its place and size at the dialogs' scale.
LayoutControl AtScale(const LayoutControl& c) {
  // The extras are copied as they are; a "size" is scaled later, where it is used.
  LayoutControl s = c;
  s.left = Scaled(c.left);
  s.top = Scaled(c.top);
  s.width = Scaled(c.width);
  s.height = Scaled(c.height);
  return s;
}

}  // namespace

// FLTK places a group's children in window coordinates: in a group at 10 whose box edge takes 2, a
// child with left 5 lands at 17.
int ClientLeft(const Fl_Widget& parent) {
  return parent.type() >= FL_WINDOW ? 0 : parent.x() + Fl::box_dx(parent.box());
}

int ClientTop(const Fl_Widget& parent) {
  return parent.type() >= FL_WINDOW ? 0 : parent.y() + Fl::box_dy(parent.box());
}

BuiltForm::BuiltForm(std::vector<LayoutControl> table) : table_(std::move(table)) {
  if (table_.empty() || table_.front().kind != "form")
    throw std::logic_error("layout: the first control must be the form");
  // Labels point into these strings, and a reallocation could move them. Create adds one string
  // for each row, so this capacity is never exceeded.
  captions_.reserve(table_.size());
  Fl_Group::current(nullptr);
  for (const LayoutControl& c : table_) {
    Fl_Widget* w = Create(c);
    // If a name occurs twice, the later control is the one Find returns.
    by_name_[c.name] = w;
    if (c.Has("tag")) tags_[w] = c.ExtraInt("tag", 0);
  }
  Fl_Group::current(nullptr);
}

BuiltForm::~BuiltForm() = default;

Fl_Widget* BuiltForm::Create(const LayoutControl& table_row) {
  const LayoutControl c = AtScale(table_row);
  captions_.push_back(c.caption);
  const char* caption = captions_.back().c_str();
  if (c.kind == "form") {
    window_ = std::make_unique<Fl_Double_Window>(c.width, c.height);
    window_->end();
    window_->copy_label(caption);
    return window_.get();
  }
  Fl_Group* parent = dynamic_cast<Fl_Group*>(Find(c.parent));
  if (!parent) throw std::logic_error("layout: " + c.name + " has no parent " + c.parent);
  Fl_Group::current(parent);
  Fl_Widget* w = MakeControl(c, ClientLeft(*parent) + c.left, ClientTop(*parent) + c.top);
  // A new group makes itself current; without this, later widgets could end up inside it.
  Fl_Group::current(nullptr);
  ApplyFont(*w);
  // Must follow ApplyFont, which sets the standard size.
  if (c.Has("size")) w->labelsize(Scaled(c.ExtraInt("size", kFormFontSize)));
  // For an edit the caption is its starting text; as a label it would be drawn beside the box.
  if (auto* input = dynamic_cast<Fl_Input*>(w)) input->value(caption);
  else w->label(caption);
  if (auto* ud = dynamic_cast<UpDown*>(w); ud && c.Has("buddy")) {
    // Get throws if the buddy is not built yet or is no input.
    ud->Attach(&Get<Fl_Input>(c.Extra("buddy")));
    ud->SetPosition(c.ExtraInt("pos", 0));
  }
  return w;
}

Fl_Widget* BuiltForm::Find(const std::string& name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

int BuiltForm::Tag(const Fl_Widget* w) const {
  const auto it = tags_.find(w);
  return it == tags_.end() ? 0 : it->second;
}

}  // namespace mavu
