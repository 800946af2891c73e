/*
 * Draws and drives form controls on top of FLTK's widgets. The up-down control and its edit work
 * as a pair: Attach links them in both directions, and from then on typing, arrow clicks and the
 * Up and Down keys all read the edit's text into the position first. Steps then write the new
 * number back, while typing leaves the text alone until the focus moves on.
 */
#include "dialog/dialog_widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>

namespace mavu {

GroupBox::GroupBox(int x, int y, int w, int h, const char* caption)
    : Fl_Group(x, y, w, h, caption) {
  box(FL_NO_BOX);
  align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
}

void GroupBox::draw() {
  // When only a child is damaged the frame is left alone: painting the background would wipe out
  // children that draw_children() then skips as undamaged.
  if (damage() & ~FL_DAMAGE_CHILD) {
    fl_font(labelfont(), labelsize());
    const int text_h = fl_height();
    const int frame_top = y() + text_h / 2;
    fl_color(parent() ? parent()->color() : color());
    fl_rectf(x(), y(), w(), h());
    draw_box(FL_ENGRAVED_FRAME, x(), frame_top, w(), h() - (frame_top - y()), color());
    if (label() && *label()) {
      // The caption's indent and the gap cut into the frame grow with the
      // text (6, 8 and 4 pixels at 12-pixel text).
      const int gap_left = labelsize() / 2, text_left = labelsize() * 2 / 3;
      const int text_w = static_cast<int>(fl_width(label()));
      fl_color(parent() ? parent()->color() : color());
      // At 12-pixel text the gap starts 6 pixels in and the text 8, and the gap is 4 wider than
      // the text, leaving 2 pixels clear on either side.
      fl_rectf(x() + gap_left, y(), text_w + labelsize() / 3, text_h);
      fl_color(labelcolor());
      fl_draw(label(), x() + text_left, y() + fl_height() - fl_descent());
    }
  }
  draw_children();
}

DropList::DropList(int x, int y, int w, int h) : Fl_Choice(x, y, w, h) {
  down_box(FL_BORDER_BOX);
}

void DropList::ClearItems() {
  clear();
  value(static_cast<const Fl_Menu_Item*>(nullptr));
}

void DropList::AddItem(const std::string& text) {
  // Menu item labels treat '/', '\\', '&' and '_' specially; escape them.
  std::string escaped;
  for (char c : text) {
    if (c == '/' || c == '\\' || c == '&' || c == '_') escaped += '\\';
    escaped += c;
  }
  // An empty list reads -1 here, so adding the first item selects nothing.
  const int selected = value();
  add(escaped.c_str(), 0, nullptr, nullptr, 0);
  // add() may move the item array; keep the selection by index.
  SetItemIndex(selected);
}

// size() counts the array's terminating entry too, hence one less.
int DropList::ItemCount() const { return menu() ? size() - 1 : 0; }

void DropList::SetItemIndex(int index) {
  if (index < 0 || index >= ItemCount()) value(static_cast<const Fl_Menu_Item*>(nullptr));
  else value(menu() + index);
  redraw();
}

std::string DropList::ItemText(int index) const {
  if (index < 0 || index >= ItemCount()) return {};
  const char* text = menu()[index].label();
  return text ? text : "";
}

// " -5 " gives -5, while an empty text, a lone sign or "1 2" gives nullopt.
std::optional<long long> ParseTypedNumber(const std::string& text) {
  std::size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == end) return std::nullopt;
  long long value = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // Saturate well beyond any range the control can have; no overflow.
    value = std::min<long long>(value * 10 + (text[i] - '0'), 1'000'000'000'000LL);
  }
  return negative ? -value : value;
}

// Fl_Group's constructor makes this the current group, so both arrow buttons become its children.
// The lower one takes an odd pixel: 21 splits into 10 and 11.
UpDown::UpDown(int x, int y, int w, int h)
    : Fl_Group(x, y, w, h), up_(x, y, w, h / 2, "@-18>"), down_(x, y + h / 2, w, h - h / 2, "@-12>") {
  end();
  box(FL_NO_BOX);
  for (Fl_Repeat_Button* b : {&up_, &down_}) {
    b->labelsize(std::max(7, h * 7 / 20));  // the arrows grow with the control
    b->callback(OnArrow, this);
    b->clear_visible_focus();
  }
}

// Setting the position again pulls it into the new range: 80 under a maximum of 50 becomes 50.
// `min` must not exceed `max`, as std::clamp requires.
void UpDown::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  SetPosition(position_);
}

int Edit::handle(int event) {
  const int key = Fl::event_key();
  const bool arrow = key == FL_Up || key == FL_Down;
  const bool modified = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT);
  if (event != FL_KEYBOARD || !updown_ || !arrow || modified) return Fl_Input::handle(event);
  updown_->TakeBuddyText();
  if (key == FL_Up) updown_->StepUp();
  else updown_->StepDown();
  return 1;
}

// Takes over the buddy's callback and replaces its text with the current position.
void UpDown::Attach(Fl_Input* buddy) {
  if (auto* edit = dynamic_cast<Edit*>(buddy)) edit->updown_ = this;
  buddy_ = buddy;
  buddy_->callback(OnBuddy, this);
  buddy_->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE_ALWAYS);
  ShowPosition();
}

void UpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  ShowPosition();
}

// Leaves the text untouched, so that typing is not disturbed: with a range of 10 to 60, the "3" of
// a coming "30" sets the position to 10 but stays in the box.
void UpDown::TakeBuddyText() {
  if (!buddy_) return;
  if (const auto typed = ParseTypedNumber(buddy_->value()))
    position_ = static_cast<int>(std::clamp<long long>(*typed, min_, max_));
}

void UpDown::ShowPosition() {
  if (buddy_) buddy_->value(std::to_string(position_).c_str());
}

void UpDown::OnArrow(Fl_Widget* w, void* self) {
  auto* ud = static_cast<UpDown*>(self);
  ud->TakeBuddyText();
  if (w == &ud->up_) ud->StepUp();
  else ud->StepDown();
}

void UpDown::OnBuddy(Fl_Widget*, void* self) {
  auto* ud = static_cast<UpDown*>(self);
  ud->TakeBuddyText();
  // FLTK also calls this when the edit loses the focus, and Fl::focus() has already moved on by
  // then.
  if (Fl::focus() != ud->buddy_) ud->ShowPosition();
}

}  // namespace mavu
