#include "dialog/frm_set_op.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <exception>

#include "settings/state.h"
#include "platform/runtime/app_errors.h"
#include "dialog/dialog_window.h"

namespace mavu {


namespace {

constexpr std::array<const char*, 10> kMotionItems = {
    "ふわふわ左から右", "ふわふわ右から左", "左から右", "右から左", "ふわふわ下から上",
    "ふわふわ上から下", "下から上", "上から下", "ペタペタ", "前後"};
constexpr std::array<const char*, 2> kSpeedItems = {"普通", "速い"};
constexpr std::array<const char*, 2> kOverlayItems = {"しない", "する"};

template <std::size_t N>
void Fill(DropList& list, const std::array<const char*, N>& items) {
  list.ClearItems();
  for (const char* item : items) list.AddItem(item);
}

// A list's selection as stored: the index's low 8 bits, with values of 200
// and more (no selection gives 255) replaced by `fallback`.
std::uint8_t StoredIndex(const DropList& list, std::uint8_t fallback) {
  const auto low = static_cast<std::uint8_t>(list.ItemIndex() & 0xFF);
  return low >= 200 ? fallback : low;
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TfrSetOp::TfrSetOp(DialogServices& services)
    : services_(services), form_(ParseLayout(k_frmSetOp_layout)) {
  window().xclass("TfrSetOp");
  // No close box: the dialog is left through O.K or Cancel only, so close
  // requests (and Escape) are ignored.
  window().callback([](Fl_Widget*, void*) {});
  // The buttons' handlers run inside the application-wide error handler.
  for (int n = 1; n <= kMaxSprites; ++n)
    bt(n).callback([](Fl_Widget* w, void* self) {
      RunHandler("bt1Click", [w, self] { static_cast<TfrSetOp*>(self)->bt1Click(w); });
    }, this);
  Connect("btOtoPathSet", &TfrSetOp::btOtoPathSetClick);
  Connect("Button3", &TfrSetOp::Button3Click);
  Connect("btVer", &TfrSetOp::btVerClick);
  Connect("btOk", &TfrSetOp::btOkClick);
  Connect("btCan", &TfrSetOp::btCanClick);
}

void TfrSetOp::Connect(const std::string& name, void (TfrSetOp::*handler)()) {
  bindings_.push_back({this, handler, name + "Click"});
  form_.Find(name)->callback([](Fl_Widget*, void* data) {
    const auto* b = static_cast<Binding*>(data);
    RunHandler(b->name.c_str(), [b] { (b->form->*(b->handler))(); });
  }, &bindings_.back());
}

void TfrSetOp::FillLists() {
  for (int n = 1; n <= kMaxSprites; ++n) {
    Fill(cb(n), kMotionItems);
    Fill(sp(n), kSpeedItems);
    Fill(kasa(n), kOverlayItems);
  }
}

void TfrSetOp::FormCreate() {
  AppPath = services_.ProgramFolder();
  for (auto& sprite : SpriteTable) sprite.reset();
  FillLists();
  services_.LoadSettings();
  txOtoPath().value(SaveDat.SoundFolder.c_str());
  // The interval shows as a signed 16-bit position, like the control holds it.
  UpDown1().SetPosition(static_cast<std::int16_t>(SaveDat.SoundInterval & 0xFFFF));
  otoNasi().value(SaveDat.SoundOn == 0 ? 1 : 0);
  ShowRows();
}

void TfrSetOp::ShowRows() {
  for (int n = 1; n <= kMaxSprites; ++n) {
    const TmavuMv* entry = SpriteTable[n - 1].get();
    if (!entry || entry->Fname.empty()) continue;  // stays as created
    cb(n).SetItemIndex(entry->MvType);
    sp(n).SetItemIndex(entry->Sp);
    kasa(n).SetItemIndex(entry->Kasa);
    tx(n).value(entry->Fname.c_str());
  }
}

void TfrSetOp::FormShow() { ShowRows(); }

void TfrSetOp::Show() {
  CentreOnScreen(window());
  RunHandler("FormShow", [this] { FormShow(); });
  ShowDialogWindow(window(), false);
}

void TfrSetOp::bt1Click(Fl_Widget* sender) {
  const int n = form_.Tag(sender);
  if (n < 1 || n > kMaxSprites) return;
  const auto chosen = services_.OpenPicture(kPictureChooserTitle, kPictureFilter);
  if (!chosen) return;
  tx(n).value(chosen->c_str());
  if (cb(n).ItemIndex() < 0) cb(n).SetItemIndex(0);
  if (sp(n).ItemIndex() < 0) sp(n).SetItemIndex(0);
}

void TfrSetOp::btOtoPathSetClick() {
  if (const auto folder = services_.ChooseFolder(txOtoPath().value()))
    txOtoPath().value(folder->c_str());
}

// The help file if there is one, else the help page that ships with the
// program. Opening either never waits: a failure is told when xdg-open ends.
void TfrSetOp::Button3Click() {
  const std::string help_file = AppPath + kHelpFileName;
  const std::string help_page = AppPath + kHelpPageName;
  const std::string path = FileExists(help_file) ? help_file : help_page;
  if (!FileExists(path)) {
    services_.ShowMessage("ヘルプファイルが見つかりません:\n" + help_file, MessageKind::Information);
    return;
  }
  DialogServices* services = &services_;
  services_.OpenWithDesktop(path, [services, path](const std::string& reason) {
    services->ShowMessage("ヘルプファイルを開けません:\n" + path + "\n" + reason, MessageKind::Error);
  });
}

void TfrSetOp::btVerClick() {
  TfrVer about;
  frVer = &about;
  // The box goes when the handler ends, also when an error ends it early.
  struct Forget {
    ~Forget() { frVer = nullptr; }
  } forget;
  services_.RunModal(about.window());
}

void TfrSetOp::TakeRows() {
  int k = 0;
  for (int n = 1; n <= kMaxSprites; ++n) {
    const char* text = tx(n).value();
    if (!text || !*text) continue;
    TmavuMv& entry = *SpriteTable[k++];
    entry.MvType = StoredIndex(cb(n), 0);
    entry.Sp = StoredIndex(sp(n), 0);
    entry.Kasa = StoredIndex(kasa(n), 1);
    entry.Fname = text;
  }
  // Entries behind the filled rows name no picture any more, so an emptied
  // row's picture is not saved again (and cannot come back twice).
  for (int i = k; i < kMaxSprites; ++i) SpriteTable[i]->Fname.clear();
}

void TfrSetOp::btOkClick() {
  SaveDat.SoundFolder = txOtoPath().value();
  SaveDat.SoundInterval = static_cast<std::int16_t>(UpDown1().Position());
  SaveDat.SoundOn = otoNasi().value() ? 0 : 1;
  TakeRows();
  try {
    services_.SaveSettings();
  } catch (const std::exception& e) {
    // Like any failed action: tell the user and stay open with these values.
    services_.ShowMessage(e.what(), MessageKind::Error);
    return;
  }
  Close(ModalResult::Ok);
}

void TfrSetOp::btCanClick() { Close(ModalResult::Cancel); }

void TfrSetOp::Close(ModalResult result) {
  result_ = result;
  window().hide();
}

void TfrSetOp::FormDestroy() {
  for (auto& sprite : SpriteTable) sprite.reset();
}

}  // namespace mavu
