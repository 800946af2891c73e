#include "dialog/dialog_test_support.h"

namespace mavu::test {

void FakeServices::LoadSettings() {
  for (auto& sprite : SpriteTable)
    if (!sprite) sprite = std::make_unique<TmavuMv>();
  SaveDat = file.wav;
  for (int i = 0; i < kMaxSprites; ++i) {
    TmavuMv& s = *SpriteTable[i];
    s.Fname = file.entries[i].Fname;
    s.Sp = static_cast<std::uint8_t>(file.entries[i].Sp);
    s.MvType = static_cast<std::uint8_t>(file.entries[i].MvType);
    s.Kasa = static_cast<std::uint8_t>(file.entries[i].Kasa);
  }
}

void FakeServices::SaveSettings() {
  ++saves;
  // A throw here leaves `saved` as it was, though the attempt is already counted.
  if (on_save) on_save();
  saved = Snapshot();
}

FileState Snapshot() {
  FileState state;
  state.wav = SaveDat;
  for (int i = 0; i < kMaxSprites; ++i) {
    const TmavuMv& s = *SpriteTable[i];
    state.entries[i] = {s.Fname, s.Sp, s.MvType, s.Kasa};
  }
  return state;
}

}  // namespace mavu::test
