// The built forms against their layout tables, and the dialogs' own controls.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scroll.H>
#include <FL/x.H>  // after gtest: X11 defines None

#include <functional>

#include "dialog/dialog_fonts.h"
#include "dialog/dialog_scale.h"
#include "dialog/dialog_widgets.h"
#include "dialog/frm_set_op.h"
#include "dialog/frm_ver.h"
#include "dialog/dialog_test_support.h"
#include "dialog/dialog_window.h"
#include "support/clean_state.h"

namespace mavu {
namespace {

// Tells kinds apart by class, and by box style where two kinds share Fl_Box. A check button is
// also an Fl_Button in FLTK, so "button" has to exclude it. A kind missing from the map makes at()
// throw, which fails the test instead of passing unnoticed.
bool IsKind(Fl_Widget* w, const std::string& kind) {
  static const std::map<std::string, std::function<bool(Fl_Widget*)>> kinds = {
      {"form", [](Fl_Widget* x) { return dynamic_cast<Fl_Double_Window*>(x) != nullptr; }},
      {"group", [](Fl_Widget* x) { return dynamic_cast<GroupBox*>(x) != nullptr; }},
      {"bevel", [](Fl_Widget* x) { return dynamic_cast<Fl_Box*>(x) && x->box() == FL_THIN_DOWN_FRAME; }},
      {"label", [](Fl_Widget* x) { return dynamic_cast<Fl_Box*>(x) && x->box() == FL_NO_BOX; }},
      {"scroll", [](Fl_Widget* x) { return dynamic_cast<Fl_Scroll*>(x) != nullptr; }},
      {"droplist", [](Fl_Widget* x) { return dynamic_cast<DropList*>(x) != nullptr; }},
      {"edit", [](Fl_Widget* x) { return dynamic_cast<Fl_Input*>(x) != nullptr; }},
      {"button", [](Fl_Widget* x) { return dynamic_cast<Fl_Button*>(x) && !dynamic_cast<Fl_Check_Button*>(x); }},
      {"check", [](Fl_Widget* x) { return dynamic_cast<Fl_Check_Button*>(x) != nullptr; }},
      {"updown", [](Fl_Widget* x) { return dynamic_cast<UpDown*>(x) != nullptr; }},
  };
  return kinds.at(kind)(w);
}

// Every control of the table exists with its kind, parent, place relative
// to the parent's inside, size and caption (an edit's caption is its text).
// `times` is a whole factor the table's numbers are multiplied by.
void ExpectMatchesTable(const BuiltForm& form, int times = 1) {
  for (const LayoutControl& c : form.table()) {
    SCOPED_TRACE(c.name);
    Fl_Widget* w = form.Find(c.name);
    // A failed ASSERT leaves only this helper, so the controls after it go unchecked while the
    // calling test runs on.
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsKind(w, c.kind)) << c.kind;
    EXPECT_EQ(w->w(), c.width * times);
    EXPECT_EQ(w->h(), c.height * times);
    if (auto* input = dynamic_cast<Fl_Input*>(w)) EXPECT_STREQ(input->value(), c.caption.c_str());
    else EXPECT_STREQ(w->label() ? w->label() : "", c.caption.c_str());
    // The form is the outermost window: it has no parent to measure from, so the checks of place
    // and font are skipped for it.
    if (c.kind == "form") continue;
    ASSERT_EQ(w->parent(), form.Find(c.parent));
    // FLTK counts a child's position from the enclosing window, not from its group, so the origin
    // of the parent's inside is taken off to get the table's number.
    EXPECT_EQ(w->x() - ClientLeft(*w->parent()), c.left * times);
    EXPECT_EQ(w->y() - ClientTop(*w->parent()), c.top * times);
    // A control without a "size" entry of its own falls back to the form's font size. The text
    // inside edits and lists has a size separate from the label's, which is why it is checked
    // again below.
    EXPECT_EQ(w->labelsize(), c.ExtraInt("size", kFormFontSize) * times);
    if (auto* input = dynamic_cast<Fl_Input*>(w)) {
      EXPECT_EQ(input->textsize(), kFormFontSize * times);
    }
    if (auto* list = dynamic_cast<Fl_Menu_*>(w)) {
      EXPECT_EQ(list->textsize(), kFormFontSize * times);
    }
  }
}

// Each test starts at the layouts' own scale, 1, and leaves it so.
class DialogLayout : public test::CleanState {};

// The doubled 7 proves that the scale had taken hold, so the 1.0 afterwards is the work of the
// reset.
TEST_F(DialogLayout, ResetPutsTheScaleBackToOne) {
  SetDialogScale(2.0);
  EXPECT_EQ(Scaled(7), 14);
  ResetProcessState();
  EXPECT_EQ(DialogScale(), 1.0);
  EXPECT_EQ(Scaled(7), 7);
}

TEST_F(DialogLayout, SettingsDialogIsBuiltExactlyFromItsTable) {
  test::FakeServices services;
  TfrSetOp dialog(services);
  ExpectMatchesTable(dialog.form());
  // FLTK leaves fl_display null until the X display is opened, so this holds only while building a
  // dialog needs no X server.
  EXPECT_EQ(fl_display, nullptr) << "built without opening the display";
}

TEST_F(DialogLayout, AboutBoxIsBuiltExactlyFromItsTable) {
  TfrVer about;
  ExpectMatchesTable(about.form());
  EXPECT_STREQ(about.window().xclass(), "TfrVer");
  EXPECT_EQ(about.form().Find("lb_ver")->labelfont(), FormBoldFont());
  EXPECT_EQ(about.form().Find("lb_ver")->labelcolor(), FL_BLACK);
}

TEST_F(DialogLayout, AtScaleTwoEveryControlIsItsTableRectangleTimesTwo) {
  SetDialogScale(2.0);
  test::FakeServices services;
  TfrSetOp dialog(services);
  ExpectMatchesTable(dialog.form(), 2);
  // The window is 783 by 376 at scale 1.
  EXPECT_EQ(std::make_pair(dialog.window().w(), dialog.window().h()), std::make_pair(1566, 752));
  TfrVer about;
  ExpectMatchesTable(about.form(), 2);
}

// Each number of the table is multiplied and rounded on its own, half away
// from zero; a place stays relative to its parent.
TEST_F(DialogLayout, AtScaleOneAndAHalfEachNumberIsRoundedOnce) {
  SetDialogScale(1.5);
  test::FakeServices services;
  TfrSetOp dialog(services);
  TfrVer about;
  struct Case { const BuiltForm& form; std::string name; int left, top, width, height, size; };
  // bt7 is 57 by 25 in the table: 85.5 and 37.5 round up to 86 and 38. Its left edge, 568, gives
  // exactly 852. Scaling a right edge and subtracting could give a width that is off by one.
  for (const Case& c : {Case{dialog.form(), "btOk", 1032, 24, 134, 38, 18},
                        Case{dialog.form(), "bt7", 852, 288, 86, 38, 18},
                        Case{dialog.form(), "UpDown1", 98, 24, 23, 30, 18},
                        Case{about.form(), "lb_ver", 24, 12, 506, 20, 20}}) {
    SCOPED_TRACE(c.name);
    Fl_Widget* w = c.form.Find(c.name);
    EXPECT_EQ(std::make_tuple(w->x() - ClientLeft(*w->parent()), w->y() - ClientTop(*w->parent()),
                              w->w(), w->h(), w->labelsize()),
              std::make_tuple(c.left, c.top, c.width, c.height, c.size));
  }
}

// A window FLTK laid out itself (a chooser's) grows with all its controls,
// nested ones too, and later resizing starts from the scaled layout.
TEST_F(DialogLayout, ScaledWindowGrowsWithEveryControlInIt) {
  SetDialogScale(2.0);
  // FLTK adds a new widget to the current group. Clearing it keeps the window from becoming a
  // child of a group left open earlier; the window then becomes current itself and collects the
  // controls below.
  Fl_Group::current(nullptr);
  Fl_Double_Window window(200, 100);
  Fl_Button button(10, 60, 50, 25);
  Fl_Group group(100, 10, 90, 80);
  Fl_Box inner(110, 20, 30, 15);
  group.end();
  window.end();
  window.resizable(&group);
  ScaleShownWindow(window);
  const auto rect = [](const Fl_Widget& w) { return std::make_tuple(w.x(), w.y(), w.w(), w.h()); };
  EXPECT_EQ(std::make_pair(window.w(), window.h()), std::make_pair(400, 200));
  EXPECT_EQ(rect(button), std::make_tuple(20, 120, 100, 50));
  EXPECT_EQ(rect(group), std::make_tuple(200, 20, 180, 160));
  // The inner box goes from 110 to 220, not further: its place counts from the window, so it is
  // doubled once and its group's shift is not added on top.
  EXPECT_EQ(rect(inner), std::make_tuple(220, 40, 60, 30));
  // FLTK lays children out from the rectangles remembered for the group. Starting from the scaled
  // ones, the step from 400 to 500 adds 100 to the group, 180 to 280, and leaves the button alone.
  // Rectangles remembered from before the scaling would give other sizes.
  window.size(500, 200);  // the resizable group takes the extra width
  EXPECT_EQ(rect(button), std::make_tuple(20, 120, 100, 50));
  EXPECT_EQ(rect(group), std::make_tuple(200, 20, 280, 160));
  EXPECT_EQ(fl_display, nullptr);
}

TEST_F(DialogLayout, RowTemplatesExpandToTenRowsThirtyTwoPixelsApart) {
  const auto table = ParseLayout(k_frmSetOp_layout);
  struct Case { std::string name; int left, top, width, height; std::string tag; };
  // Row n starts at (n - 1) * 32: sp4 at 96, tx7 at 192 and the tenth row at 288. Of these
  // controls only the button carries a tag, its row number; the others must give an empty one.
  for (const Case& c : std::vector<Case>{{"cb1", 0, 0, 153, 20, ""}, {"sp4", 152, 96, 81, 20, ""},
                                         {"kasa10", 232, 288, 81, 20, ""}, {"tx7", 312, 192, 249, 20, ""},
                                         {"bt10", 568, 288, 57, 25, "10"}}) {
    SCOPED_TRACE(c.name);
    auto it = std::find_if(table.begin(), table.end(), [&](auto& x) { return x.name == c.name; });
    ASSERT_NE(it, table.end());
    EXPECT_EQ(std::tie(it->left, it->top, it->width, it->height),
              std::tie(c.left, c.top, c.width, c.height));
    EXPECT_EQ(it->Extra("tag"), c.tag);
    EXPECT_EQ(it->parent, "ScrollBox1");
  }
}

TEST_F(DialogLayout, MalformedTablesAreRejected) {
  // The rows fail for too few fields, for a left edge that is no number and for one field too
  // many; a row has nine, and the last may be empty.
  for (const char* text : {"a\tbutton\tf\t1\t2\t3\n", "a\tbutton\tf\tx\t2\t3\t4\tc\t\n",
                           "a\tbutton\tf\t1\t2\t3\t4\tc\td\te\n"}) {
    EXPECT_THROW(ParseLayout(text), std::runtime_error) << text;
  }
  // This row parses, but its parent f has no row of its own, so the error comes from building the
  // form. The different exception type tells the two stages apart.
  EXPECT_THROW(BuiltForm(ParseLayout("b\tbutton\tf\t0\t0\t5\t5\tc\t\n")), std::logic_error);
}

TEST_F(DialogLayout, WindowsCarryTheirOwnClassesNeverTheSavers) {
  test::FakeServices services;
  TfrSetOp dialog(services);
  EXPECT_STREQ(dialog.window().xclass(), "TfrSetOp");
  EXPECT_STREQ(dialog.window().label(), "MavuSSの設定");
}

TEST(DropListTest, ShowsNoSelectionForMinusOneAndForIndexesItLacks) {
  DropList list(0, 0, 80, 20);
  list.AddItem("普通");
  // FLTK's menus give characters such as / and & a meaning of their own, a submenu or a shortcut;
  // the item must still count as one and return its text unchanged.
  list.AddItem("速い/a&b_c\\d");
  EXPECT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(list.ItemText(1), "速い/a&b_c\\d");
  for (int index : {-1, 2, 255}) {
    // Selecting a real item first makes sure that the -1 comes from the second call and is not
    // left from the start.
    list.SetItemIndex(1);
    list.SetItemIndex(index);
    EXPECT_EQ(list.ItemIndex(), -1) << index;
    EXPECT_EQ(list.mvalue(), nullptr);
  }
  // An item is selected before the clearing, so that a selection outliving its item would be
  // noticed.
  list.SetItemIndex(1);
  list.ClearItems();
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(list.ItemIndex(), -1);
}

// An edit with its arrows beside it and a range of 0 to 300. The edit is declared before the
// UpDown that is given its address, so it is destroyed after it.
struct UpDownFixture : ::testing::Test {
  UpDownFixture() : edit(0, 0, 49, 20), updown(49, 0, 15, 20) {
    updown.SetRange(0, 300);
    updown.Attach(&edit);
  }
  // Child 0 is the arrow that counts up, child 1 the one that counts down; running the callback
  // stands in for a click.
  void Press(int child) { updown.child(child)->do_callback(); }
  // A key as it reaches the edit while it has the focus.
  int Key(int key, int state = 0) {
    // FLTK's handlers read the key and the modifiers from these globals, so setting them lets the
    // edit handle a key without a window or a real event.
    Fl::e_keysym = key;
    Fl::e_state = state;
    return edit.handle(FL_KEYBOARD);
  }
  Edit edit;
  UpDown updown;
};

// The second press in each direction is the one that matters: from 1 the position goes to 0 and
// stays, and from 299 to 300 and stays.
TEST_F(UpDownFixture, ArrowsStopAtTheEndsInsteadOfWrapping) {
  updown.SetPosition(1);
  Press(1);
  Press(1);
  EXPECT_EQ(updown.Position(), 0);
  EXPECT_STREQ(edit.value(), "0");
  updown.SetPosition(299);
  Press(0);
  Press(0);
  EXPECT_EQ(updown.Position(), 300);
  EXPECT_STREQ(edit.value(), "300");
}

TEST_F(UpDownFixture, TypedTextBecomesThePositionWhenItIsANumber) {
  struct Case { const char* typed; int position; };
  // The whole text must be a number, with blanks around it and a sign allowed. Numbers outside the
  // range go to the nearer end, so -5 gives 0 and 301 gives 300, even when there are too many
  // digits for an integer. Anything else, the full-width zero included, keeps the 15 set before.
  for (const Case& c : {Case{"250", 250}, {" 42 ", 42}, {"+7", 7}, {"-5", 0}, {"301", 300},
                        {"99999999999999999999999", 300}, {"abc", 15}, {"", 15}, {"1 2", 15},
                        {"12x", 15}, {"-", 15}, {"０", 15}}) {
    updown.SetPosition(15);
    edit.value(c.typed);
    edit.do_callback();  // the edit has no focus here, so it also shows the position again
    EXPECT_EQ(updown.Position(), c.position) << c.typed;
    EXPECT_EQ(std::string(edit.value()), std::to_string(c.position)) << c.typed;
  }
}

TEST_F(UpDownFixture, ArrowsStartFromWhatWasTyped) {
  // The edit's callback is not run here, so the arrow itself has to take up the typed 120 before
  // it steps.
  edit.value("120");
  Press(0);
  EXPECT_EQ(updown.Position(), 121);
}

TEST_F(UpDownFixture, UpAndDownKeysInTheEditStepLikeTheArrows) {
  edit.value("120");
  // A result of 1 tells FLTK that the key was used; otherwise it would be offered to other
  // widgets.
  EXPECT_EQ(Key(FL_Up), 1);
  EXPECT_EQ(updown.Position(), 121);
  EXPECT_STREQ(edit.value(), "121");
  EXPECT_EQ(Key(FL_Down), 1);
  EXPECT_EQ(Key(FL_Down), 1);
  EXPECT_EQ(updown.Position(), 119);
  updown.SetPosition(300);
  Key(FL_Up);
  EXPECT_EQ(updown.Position(), 300);
  // With a modifier the key is the edit's own; so are other keys.
  Key(FL_Up, FL_SHIFT);
  Key(FL_Home);
  EXPECT_EQ(updown.Position(), 300);
}

TEST(DialogFonts, PlainAndBoldFacesAreRegisteredUnderTheChosenFamily) {
  EXPECT_TRUE(FormFontFamily() == "IPAPGothic" || FormFontFamily() == "Noto Sans CJK JP");
  EXPECT_TRUE(FontFamilyInstalled(FormFontFamily()));
  EXPECT_FALSE(FontFamilyInstalled("No Such Family Mavu"));
  // The first character of an FLTK font name holds the style, a blank for plain and B for bold,
  // and the family follows it.
  EXPECT_EQ(std::string(Fl::get_font(FormFont())), " " + FormFontFamily());
  EXPECT_EQ(std::string(Fl::get_font(FormBoldFont())), "B" + FormFontFamily());
}

}  // namespace
}  // namespace mavu
