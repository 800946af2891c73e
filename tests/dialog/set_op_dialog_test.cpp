// The settings dialog's handlers, run without a display against a stand-in
// settings file (the globals) and stand-in choosers.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/runtime/app_errors.h"
#include "dialog/dialog_test_support.h"
#include "dialog/frm_set_op.h"
#include "settings/settings_file.h"
#include "support/clean_state.h"
#include "support/test_support.h"

namespace mavu {
namespace {

// The order matters: an item's index is the number stored in MvType, so an entry with motion 3
// must show 右から左. Moving an item would give existing settings another motion.
const char* const kMotionItems[] = {"ふわふわ左から右", "ふわふわ右から左", "左から右", "右から左",
                                    "ふわふわ下から上", "ふわふわ上から下", "下から上", "上から下",
                                    "ペタペタ", "前後"};

// A test fills services.file, calls Open(), works the widgets and presses a button with Click().
// What was written is then read from services.saved, or from the globals where a test wants the
// state without a successful save.
class SetOpDialog : public test::CleanState {
 protected:
  // FormDestroy() must bear a second call, since some tests have already made it on the same
  // dialog. The reporter goes too: the one a test sets refers to a local of that test, which is
  // gone by now.
  ~SetOpDialog() override {
    if (dialog_) dialog_->FormDestroy();
    SetErrorReporter(nullptr);
  }
  // The settings and the program folder have to be in services before this call, because opening
  // the dialog reads them. A second call builds the new dialog before the old one is deleted, so a
  // test that opens again calls FormDestroy() first.
  TfrSetOp& Open() {
    dialog_ = std::make_unique<TfrSetOp>(services);
    dialog_->FormCreate();
    dialog_->FormShow();
    return *dialog_;
  }
  // do_callback() runs the handler at once, without an event loop, so its effects can be checked
  // on the next line.
  void Click(const std::string& name) { dialog_->form().Find(name)->do_callback(); }

  // Declared before dialog_, so it is destroyed after the dialog that was built on it.
  test::FakeServices services;
  std::unique_ptr<TfrSetOp> dialog_;
};

TEST_F(SetOpDialog, CreationFillsEveryRowsListsInIndexOrderWithNothingSelected) {
  TfrSetOp& d = Open();
  // Rows count from 1 and entries from 0: row n shows entries[n - 1].
  for (int n = 1; n <= kMaxSprites; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(d.cb(n).ItemCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.cb(n).ItemText(i), kMotionItems[i]);
    EXPECT_EQ(d.sp(n).ItemText(0), "普通");
    EXPECT_EQ(d.sp(n).ItemText(1), "速い");
    EXPECT_EQ(d.sp(n).ItemCount(), 2);
    EXPECT_EQ(d.kasa(n).ItemText(0), "しない");
    EXPECT_EQ(d.kasa(n).ItemText(1), "する");
    EXPECT_EQ(d.kasa(n).ItemCount(), 2);
    EXPECT_EQ(d.cb(n).ItemIndex(), -1);
    EXPECT_EQ(d.sp(n).ItemIndex(), -1);
    EXPECT_EQ(d.kasa(n).ItemIndex(), -1);
    EXPECT_STREQ(d.tx(n).value(), "");
  }
  EXPECT_EQ(AppPath, services.folder);
}

TEST_F(SetOpDialog, RowsShowTheirEntriesAndOutOfRangeValuesShowNothingThenStoreDefaults) {
  // Motion, speed and overlay as loaded, as shown and as saved. A value without a list item shows
  // as -1, and saving turns that into 0, 0 and 1 respectively: {199, 1, 7} shows -1, 1, -1 and is
  // saved as 0, 1, 1.
  struct Case { int mv, sp, kasa; int shown_mv, shown_sp, shown_kasa; int saved_mv, saved_sp, saved_kasa; };
  const Case cases[] = {{3, 1, 0, 3, 1, 0, 3, 1, 0},          {9, 0, 1, 9, 0, 1, 9, 0, 1},
                        {12, 0, 1, -1, 0, 1, 0, 0, 1},        {0, 2, 1, 0, -1, 1, 0, 0, 1},
                        {255, 255, 255, -1, -1, -1, 0, 0, 1}, {199, 1, 7, -1, 1, -1, 0, 1, 1}};
  // An entry takes name, speed, motion, overlay, so sp goes before mv here, unlike in Case.
  for (int i = 0; i < 6; ++i)
    services.file.entries[i] = {"/p/" + std::to_string(i) + ".bmp", cases[i].sp, cases[i].mv, cases[i].kasa};
  services.file.entries[7] = {"/p/behind-a-gap.jpg", 1, 8, 0};  // rows behind an empty one show too
  TfrSetOp& d = Open();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_EQ(d.cb(i + 1).ItemIndex(), c.shown_mv);
    EXPECT_EQ(d.sp(i + 1).ItemIndex(), c.shown_sp);
    EXPECT_EQ(d.kasa(i + 1).ItemIndex(), c.shown_kasa);
    EXPECT_EQ(d.tx(i + 1).value(), services.file.entries[i].Fname);
  }
  EXPECT_EQ(d.cb(8).ItemIndex(), 8);
  EXPECT_STREQ(d.tx(8).value(), "/p/behind-a-gap.jpg");
  Click("btOk");
  ASSERT_EQ(services.saves, 1);
  for (int i = 0; i < 6; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(services.saved.entries[i], (test::Entry{services.file.entries[i].Fname, c.saved_sp,
                                                      c.saved_mv, c.saved_kasa})) << i;
  }
  // Row 7 was empty, so row 8 is saved one place up, at index 6, with its values unchanged.
  EXPECT_EQ(services.saved.entries[6], (test::Entry{"/p/behind-a-gap.jpg", 1, 8, 0}));
}

TEST_F(SetOpDialog, BrowsingAnEmptyRowPicksFirstMotionAndSpeedButLeavesOverlayEmpty) {
  TfrSetOp& d = Open();
  services.picture_answer = "/home/u/写真/猫.jpg";
  d.bt(3).do_callback();
  EXPECT_EQ(services.picture_title, "画像ﾌｧｲﾙの指定");
  // Name and pattern are parted by a tab and the choices by a newline, the form FLTK's native file
  // chooser takes.
  EXPECT_EQ(services.picture_filter, "BMP\t*.bmp\nJPG\t*.jpg");
  EXPECT_STREQ(d.tx(3).value(), "/home/u/写真/猫.jpg");
  EXPECT_EQ(d.cb(3).ItemText(d.cb(3).ItemIndex()), "ふわふわ左から右");
  EXPECT_EQ(d.sp(3).ItemText(d.sp(3).ItemIndex()), "普通");
  // Browsing leaves this list at -1, and the save below turns that into 1, the default when
  // nothing is chosen. Row 3 lands in entries[0] because the rows before it are empty.
  EXPECT_EQ(d.kasa(3).ItemIndex(), -1);
  Click("btOk");
  EXPECT_EQ(services.saved.entries[0], (test::Entry{"/home/u/写真/猫.jpg", 0, 0, 1}));
}

TEST_F(SetOpDialog, BrowsingKeepsChosenListsAndCancellingTheChooserChangesNothing) {
  services.file.entries[0] = {"/p/a.bmp", 1, 5, 0};
  TfrSetOp& d = Open();
  services.picture_answer = "/p/b.bmp";
  d.bt(1).do_callback();
  EXPECT_EQ(d.cb(1).ItemIndex(), 5);
  EXPECT_EQ(d.sp(1).ItemIndex(), 1);
  services.picture_answer.reset();
  d.bt(2).do_callback();
  EXPECT_STREQ(d.tx(2).value(), "");
  EXPECT_EQ(d.cb(2).ItemIndex(), -1);
  // Two calls prove that the second button did reach the chooser, so row 2 stayed empty because no
  // answer came back.
  EXPECT_EQ(services.picture_calls, 2);
}

TEST_F(SetOpDialog, TypedNamesCountAsFilledEvenBlanksAndEmptyRowsAreSkipped) {
  TfrSetOp& d = Open();
  d.tx(2).value("/typed/by/hand.bmp");
  d.tx(5).value("   ");
  d.cb(9).SetItemIndex(4);  // lists alone do not fill a row
  Click("btOk");
  // Filled rows are packed to the front: row 2 goes to index 0 and row 5, whose three blanks count
  // as a name, to index 1. Row 9 has a motion but no name, so index 2 stays nameless.
  EXPECT_EQ(services.saved.entries[0], (test::Entry{"/typed/by/hand.bmp", 0, 0, 1}));
  EXPECT_EQ(services.saved.entries[1], (test::Entry{"   ", 0, 0, 1}));
  EXPECT_EQ(services.saved.entries[2].Fname, "");
  EXPECT_EQ(d.Result(), ModalResult::Ok);
}

TEST_F(SetOpDialog, EmptyingARowRemovesItsPictureAndLaterRowsMoveUp) {
  for (int i = 0; i < kMaxSprites; ++i)
    services.file.entries[i] = {"/p/" + std::to_string(i) + ".bmp", i % 2, i, i % 2};
  TfrSetOp& d = Open();
  d.tx(3).value("");
  d.tx(10).value("");
  Click("btOk");
  const auto& saved = services.saved.entries;
  std::vector<std::string> names;
  for (const auto& e : saved) names.push_back(e.Fname);
  EXPECT_EQ(names, (std::vector<std::string>{"/p/0.bmp", "/p/1.bmp", "/p/3.bmp", "/p/4.bmp", "/p/5.bmp",
                                             "/p/6.bmp", "/p/7.bmp", "/p/8.bmp", "", ""}));
  // Loaded with i = 3, so speed and overlay are 3 % 2 = 1. The whole entry has moved from index 3
  // to 2, not just its name.
  EXPECT_EQ(saved[2], (test::Entry{"/p/3.bmp", 1, 3, 1}));
  EXPECT_EQ(saved[9], (test::Entry{"", 1, 9, 1})) << "only the name goes; the rest stays as loaded";
}

TEST_F(SetOpDialog, SoundSettingsShowAndSaveBack) {
  struct Case { int on; int interval; const char* folder; bool ticked; int shown; int saved_on; };
  // The box is ticked for SoundOn 0, while 1, 2 and -1 leave it clear and are saved as 1. The
  // interval is cut to a signed 16-bit number and then held within 0 to 300: 65556 leaves 20, -5
  // becomes 0 and 1000 becomes 300.
  for (const Case& c : {Case{0, 15, "/snd", true, 15, 0}, {1, 300, "", false, 300, 1},
                        {2, 0, " spaced ", false, 0, 1}, {-1, 65536 + 20, "/x", false, 20, 1},
                        {1, -5, "/x", false, 0, 1}, {1, 1000, "/x", false, 300, 1}}) {
    SCOPED_TRACE(c.interval);
    services.file.wav = {c.on, c.interval, c.folder};
    TfrSetOp& d = Open();
    EXPECT_EQ(d.otoNasi().value() != 0, c.ticked);
    EXPECT_EQ(d.UpDown1().Position(), c.shown);
    EXPECT_EQ(std::string(d.otoKan().value()), std::to_string(c.shown));
    EXPECT_STREQ(d.txOtoPath().value(), c.folder);
    Click("btOk");
    EXPECT_EQ(services.saved.wav.SoundOn, c.saved_on);
    EXPECT_EQ(services.saved.wav.SoundInterval, c.shown);
    EXPECT_EQ(services.saved.wav.SoundFolder, c.folder);
    // Open() in the next pass would replace this dialog without calling FormDestroy().
    dialog_->FormDestroy();
  }
}

TEST_F(SetOpDialog, TypedIntervalIsSaved) {
  TfrSetOp& d = Open();
  d.otoKan().value("42");
  // Setting the text from code does not run the callback, so it is run by hand, as an edit by the
  // user would do.
  d.otoKan().do_callback();
  d.otoNasi().value(1);
  Click("btOk");
  EXPECT_EQ(services.saved.wav.SoundInterval, 42);
  EXPECT_EQ(services.saved.wav.SoundOn, 0);
}

TEST_F(SetOpDialog, CancelClosesWithoutWriting) {
  services.file.entries[0] = {"/p/a.bmp", 1, 2, 0};
  TfrSetOp& d = Open();
  d.tx(1).value("");
  d.otoKan().value("99");
  Click("btCan");
  EXPECT_EQ(services.saves, 0);
  EXPECT_EQ(d.Result(), ModalResult::Cancel);
  // The global still holds the loaded name: edits stay in the widgets until OK gathers them.
  EXPECT_EQ(SpriteTable[0]->Fname, "/p/a.bmp");
}

TEST_F(SetOpDialog, CloseRequestsAreIgnored) {
  TfrSetOp& d = Open();
  d.window().do_callback();  // the window manager's close or Escape
  EXPECT_EQ(d.Result(), ModalResult::Pending);
}

TEST_F(SetOpDialog, WriteErrorIsShownAndTheDialogStaysOpenWithTheValuesTaken) {
  TfrSetOp& d = Open();
  services.on_save = [] { throw SettingsWriteError("/ro/mavu32.Ini に書き込めません"); };
  d.txOtoPath().value("/new/sounds");
  d.tx(4).value("/p/x.bmp");
  Click("btOk");
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].first, "/ro/mavu32.Ini に書き込めません");
  EXPECT_EQ(services.messages[0].second, MessageKind::Error);
  EXPECT_EQ(d.Result(), ModalResult::Pending);
  // The globals are filled before the save is tried, so they hold the new values although the
  // write failed. Row 4 is the first row with a name and has therefore gone to index 0.
  EXPECT_EQ(SaveDat.SoundFolder, "/new/sounds");
  EXPECT_EQ(SpriteTable[0]->Fname, "/p/x.bmp");
  services.on_save = nullptr;  // the user fixes the folder and confirms again
  Click("btOk");
  EXPECT_EQ(d.Result(), ModalResult::Ok);
  // Confirming again must not shift anything: row 4's name is in entry 0 as before.
  EXPECT_EQ(services.saved.entries[0].Fname, "/p/x.bmp");
}

TEST_F(SetOpDialog, FolderChooserStartsAtTheEditsFolder) {
  services.file.wav.SoundFolder = "/music/wav";
  TfrSetOp& d = Open();
  // folder_answer is still unset, which stands for a cancelled chooser, so the edit keeps its
  // text.
  Click("btOtoPathSet");
  EXPECT_EQ(services.folder_start, "/music/wav");
  EXPECT_STREQ(d.txOtoPath().value(), "/music/wav");
  services.folder_answer = "/music/その他";
  Click("btOtoPathSet");
  EXPECT_STREQ(d.txOtoPath().value(), "/music/その他");
}

TEST_F(SetOpDialog, HelpOpensTheHelpFileOrSaysWhereItWasLookedFor) {
  test::TempDir dir;
  services.folder = dir.path();
  Open();
  const std::string help = dir.File("mavu32.hlp");
  const std::string page = dir.File("mavu32_help.html");
  Click("Button3");
  ASSERT_EQ(services.messages.size(), 1u);
  // With neither file there, the message names the .hlp file, which has precedence over the page.
  EXPECT_EQ(services.messages[0].first, "ヘルプファイルが見つかりません:\n" + help);
  EXPECT_TRUE(services.opened.empty());

  test::WriteFile(page, "<html></html>");
  Click("Button3");
  EXPECT_EQ(services.opened, std::vector<std::string>{page});

  // With both present the .hlp file is the one opened. The message count staying at 1 shows that
  // the two successful openings added none.
  test::WriteFile(help, "help");
  Click("Button3");
  EXPECT_EQ(services.opened, (std::vector<std::string>{page, help}));
  EXPECT_EQ(services.messages.size(), 1u);
}

TEST_F(SetOpDialog, HelpThatCannotBeOpenedSaysWhichFileAndWhy) {
  test::TempDir dir;
  services.folder = dir.path();
  Open();
  const std::string help = dir.File("mavu32.hlp");
  test::WriteFile(help, "help");
  services.desktop_failure = "このファイルを開くプログラムがありません";
  Click("Button3");
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].first,
            "ヘルプファイルを開けません:\n" + help + "\nこのファイルを開くプログラムがありません");
  EXPECT_EQ(services.messages[0].second, MessageKind::Error);
}

// xdg-open's exit codes and ends, as the message box words them.
TEST(DesktopOpenFailureText, NamesTheReasonAndTheExitCode) {
  // The first value says whether xdg-open could be run; the exit code and the signal follow. Exit
  // code 0 without a signal gives no reason, codes 2 and 3 have words of their own, and 1 and 4
  // share a wording and differ by the number.
  const struct {
    DesktopOpenResult result;
    std::optional<std::string> reason;
  } cases[] = {
      {{true, 0, 0}, std::nullopt},
      {{false, 0, 0}, "xdg-open を実行できません"},
      {{true, 2, 0}, "ファイルがありません (xdg-open の終了コード 2)"},
      {{true, 3, 0}, "このファイルを開くプログラムがありません (xdg-open の終了コード 3)"},
      {{true, 4, 0}, "ファイルを開くプログラムが失敗しました (xdg-open の終了コード 4)"},
      {{true, 1, 0}, "ファイルを開くプログラムが失敗しました (xdg-open の終了コード 1)"},
      {{true, 0, 9}, "xdg-open がシグナル 9 で終わりました"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopOpenFailure(c.result), c.reason) << c.result.exit_code << "/" << c.result.signal;
}

TEST_F(SetOpDialog, AboutBoxRunsModallyAndClosesWithOk) {
  Open();
  ModalResult result = ModalResult::Pending;
  // Runs inside RunModal(), while frVer is set. The result is copied out here because frVer is
  // null again once Click() returns. A failed ASSERT leaves only this lambda, and `result` then
  // stays Pending for the check below to catch.
  services.on_modal = [&](Fl_Window& w) {
    ASSERT_NE(frVer, nullptr);
    EXPECT_STREQ(w.label(), "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_STREQ(frVer->form().Find("lb_ver")->label(), "Mavuｽｸﾘｰﾝｾｰﾊﾞｰ３２  Ver2.00");
    frVer->form().Find("bt_OK")->do_callback();
    result = frVer->Result();
  };
  Click("btVer");
  EXPECT_EQ(services.modal_classes, std::vector<std::string>{"TfrVer"});
  EXPECT_EQ(result, ModalResult::Ok);
  EXPECT_EQ(frVer, nullptr) << "released once closed";
}

// An error inside a button's handler goes to the application-wide handler:
// its message is reported, the rest of the handler is skipped, and the dialog
// goes on.
TEST_F(SetOpDialog, AnErrorInAButtonsHandlerIsReportedAndTheDialogGoesOn) {
  TfrSetOp& d = Open();
  std::vector<std::string> reported;
  SetErrorReporter([&](const std::string& m) { reported.push_back(m); });
  // The exception passes through the code that made the about box, so frVer has to be cleared on
  // that way out as well as after a normal close.
  services.on_modal = [](Fl_Window&) { throw std::runtime_error("about box failed"); };
  Click("btVer");
  EXPECT_EQ(reported, std::vector<std::string>{"about box failed"});
  EXPECT_EQ(frVer, nullptr) << "no pointer to the about box outlives it";
  services.picture_answer = "/pics/a.bmp";
  d.bt(4).do_callback();
  EXPECT_STREQ(d.tx(4).value(), "/pics/a.bmp");
  Click("btCan");
  EXPECT_EQ(d.Result(), ModalResult::Cancel);
  // Still one: neither the browsing nor the cancelling that followed raised an error.
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(SetOpDialog, CreationReplacesEarlierSpritesAndDestroyFreesThem) {
  // The sprite alone owns its picture: the picture goes when the sprite does.
  SpriteTable[0] = std::make_unique<TmavuMv>();
  // Watches the picture without keeping it alive, so expired() turns true once the sprite holding
  // it is freed.
  const std::weak_ptr<Bitmap> picture = SpriteTable[0]->Image;
  TfrSetOp& d = Open();
  EXPECT_TRUE(picture.expired());
  for (const auto& s : SpriteTable) EXPECT_NE(s, nullptr);
  d.FormDestroy();
  for (const auto& s : SpriteTable) EXPECT_EQ(s, nullptr);
}

}  // namespace
}  // namespace mavu
