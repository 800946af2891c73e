#include "settings/settings_file.h"

#include <exception>

#include "settings/state.h"
#include "platform/storage/profile.h"

namespace mavu {
namespace {

constexpr const char* kSoundSection = "WAV";

std::string PictureSection(int number) { return "BMP" + std::to_string(number); }

// A value is one line of the file. A line break in it (a lone CR can come
// from a hand-edited file) would start a line of its own or be refused, so
// it is dropped: the value keeps everything else, and every other key is
// still written.
std::string OneLine(std::string value) {
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  return value;
}

std::uint8_t LowByte(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

void ReadPicture(const ProfileFile& ini, int number, TmavuMv& sprite) {
  const std::string section = PictureSection(number);
  sprite.Fname = ini.ReadString(section, "Fname", "");
  sprite.Sp = LowByte(ini.ReadInteger(section, "Sp", 0));
  sprite.MvType = LowByte(ini.ReadInteger(section, "MvType", 0));
  sprite.Kasa = LowByte(ini.ReadInteger(section, "Kasa", 1));
}

void WritePicture(ProfileFile& ini, int number, const TmavuMv& sprite) {
  const std::string section = PictureSection(number);
  ini.WriteString(section, "Fname", OneLine(sprite.Fname));
  ini.WriteInteger(section, "Sp", sprite.Sp);
  ini.WriteInteger(section, "MvType", sprite.MvType);
  ini.WriteInteger(section, "Kasa", sprite.Kasa);
}

}  // namespace

std::string SettingsPath() { return AppPath + "mavu32.Ini"; }

void LoadSettings() {
  for (auto& sprite : SpriteTable)
    if (!sprite) sprite = std::make_unique<TmavuMv>();

  const ProfileFile ini(SettingsPath());
  SaveDat.SoundFolder = ini.ReadString(kSoundSection, "Path", "");
  SaveDat.SoundInterval = ini.ReadInteger(kSoundSection, "Kan", 15);
  SaveDat.SoundOn = ini.ReadInteger(kSoundSection, "AriNasi", 1);
  for (int n = 1; n <= kMaxSprites; ++n) ReadPicture(ini, n, *SpriteTable[n - 1]);

  // Only the leading entries with a picture are animated; with all ten
  // filled the caller's count stands.
  for (int i = 0; i < kMaxSprites; ++i) {
    if (SpriteTable[i]->Fname.empty()) {
      SpriteCount = i;
      break;
    }
  }
}

// The entries with a picture become BMP1 to BMPm in table order. A picture
// section behind them that a former save left is kept, but its Fname is
// emptied, so that no picture the user has taken out comes back on the next
// load. The new content replaces the file in one step, so a failure leaves
// the old file whole.
void SaveSettings() {
  const std::string path = SettingsPath();
  try {
    ProfileFile ini(path);
    ini.WriteString(kSoundSection, "Path", OneLine(SaveDat.SoundFolder));
    ini.WriteInteger(kSoundSection, "Kan", SaveDat.SoundInterval);
    ini.WriteInteger(kSoundSection, "AriNasi", SaveDat.SoundOn);
    int number = 1;
    for (const auto& sprite : SpriteTable)
      if (sprite && !sprite->Fname.empty()) WritePicture(ini, number++, *sprite);
    for (; number <= kMaxSprites; ++number) {
      const std::string section = PictureSection(number);
      if (!ini.ReadString(section, "Fname", "").empty()) ini.WriteString(section, "Fname", "");
    }
    ini.Commit();
  } catch (const std::exception&) {
    throw SettingsWriteError(path + " に書き込めません");
  }
}

}  // namespace mavu
