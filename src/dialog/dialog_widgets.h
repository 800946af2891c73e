// Controls the dialogs need beyond FLTK's own: a framed group box with its
// caption on the frame, a drop-down list that can show no selection, a
// one-line edit, and an up-down control that stops at its ends.
#pragma once

#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Repeat_Button.H>

#include <optional>
#include <string>

namespace mavu {

// A group with an etched frame; its caption interrupts the frame's top line.
class GroupBox : public Fl_Group {
 public:
  GroupBox(int x, int y, int w, int h, const char* caption);

 protected:
  void draw() override;
};

// A drop-down list that only selects. Index -1 means no selection and shows
// an empty face; selecting an index the list does not have also gives -1.
class DropList : public Fl_Choice {
 public:
  DropList(int x, int y, int w, int h);
  void ClearItems();
  void AddItem(const std::string& text);
  int ItemCount() const;
  int ItemIndex() const { return value(); }
  void SetItemIndex(int index);
  std::string ItemText(int index) const;
};

// Parses a typed interval: a decimal integer with optional sign and blanks
// around it. Huge values saturate at 10^12. Anything else: nullopt.
std::optional<long long> ParseTypedNumber(const std::string& text);

class UpDown;

// A one-line edit box. Once an up-down control is attached to it, the Up and
// Down keys step that control, as its arrows do.
class Edit : public Fl_Input {
 public:
  using Fl_Input::Fl_Input;
  int handle(int event) override;

 private:
  friend class UpDown;
  UpDown* updown_ = nullptr;
};

// An up-down control attached to an edit (its buddy). The position stays in
// [min, max]: the arrows stop at the ends instead of wrapping, and a position
// set from outside is brought into range. The buddy shows the position; a
// number typed into it becomes the position (clamped to the range), other
// text leaves the position as it was, and the buddy shows the position again
// once it loses the focus. An `Edit` buddy also steps it with Up and Down.
class UpDown : public Fl_Group {
 public:
  UpDown(int x, int y, int w, int h);
  void SetRange(int min, int max);
  void Attach(Fl_Input* buddy);
  int Position() const { return position_; }
  void SetPosition(int position);
  void StepUp() { SetPosition(position_ + 1); }
  void StepDown() { SetPosition(position_ - 1); }
  // Takes the buddy's text as it stands now (also what typing triggers).
  void TakeBuddyText();

 private:
  static void OnArrow(Fl_Widget* w, void* self);
  static void OnBuddy(Fl_Widget* w, void* self);
  void ShowPosition();

  Fl_Repeat_Button up_, down_;
  Fl_Input* buddy_ = nullptr;
  int min_ = 0, max_ = 100, position_ = 0;
};

}  // namespace mavu
