#include "settings/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

#include "platform/storage/errno_error.h"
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

PictureRow ReadPicture(const ProfileFile& ini, int number) {
  const std::string section = PictureSection(number);
  PictureRow row;
  row.Fname = ini.ReadString(section, "Fname", "");
  row.Sp = LowByte(ini.ReadInteger(section, "Sp", 0));
  row.MvType = LowByte(ini.ReadInteger(section, "MvType", 0));
  row.Kasa = LowByte(ini.ReadInteger(section, "Kasa", 1));
  return row;
}

void WritePicture(ProfileFile& ini, int number, const PictureRow& row) {
  const std::string section = PictureSection(number);
  ini.WriteString(section, "Fname", OneLine(row.Fname));
  ini.WriteInteger(section, "Sp", row.Sp);
  ini.WriteInteger(section, "MvType", row.MvType);
  ini.WriteInteger(section, "Kasa", row.Kasa);
}

// The user's own settings folder may not be there yet. Folders made for it
// are the user's alone.
void MakeFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string folder = path.substr(0, slash);
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) return;  // a file in its place: the write says why
  MakeFolderOf(folder);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    ThrowErrno("cannot make the folder " + folder);
}

// Why a write failed, in the words the user reads in the error box.
std::string WriteFailureReason(std::error_code code, const char* what) {
  static const struct {
    std::errc error;
    const char* reason;
  } kReasons[] = {
      {std::errc::permission_denied, "書き込む権限がありません"},
      {std::errc::operation_not_permitted, "書き込む権限がありません"},
      {std::errc::read_only_file_system, "読み取り専用のファイルシステムです"},
      {std::errc::no_space_on_device, "ディスクに空きがありません"},
      {std::errc::file_too_large, "ファイルが大きすぎます"},
      {std::errc::no_such_file_or_directory, "フォルダがありません"},
      {std::errc::not_a_directory, "フォルダがありません"},
  };
  for (const auto& r : kReasons)
    if (code == r.error) return r.reason;
  if (code.value() == EDQUOT) return "ディスクの使用量の上限を超えます";
  return code ? code.message() : what;
}

void WriteSettings(const Settings& settings, const std::string& path) {
  MakeFolderOf(path);
  ProfileFile ini(path);
  ini.WriteString(kSoundSection, "Path", OneLine(settings.SaveDat.SoundFolder));
  ini.WriteInteger(kSoundSection, "Kan", settings.SaveDat.SoundInterval);
  ini.WriteInteger(kSoundSection, "AriNasi", settings.SaveDat.SoundOn);
  int number = 1;
  for (const PictureRow& row : settings.SpriteTable)
    if (!row.Fname.empty()) WritePicture(ini, number++, row);
  for (; number <= kMaxSprites; ++number) {
    const std::string section = PictureSection(number);
    if (!ini.ReadString(section, "Fname", "").empty()) ini.WriteString(section, "Fname", "");
  }
  // Rewriting a file that was not read whole would lose what was not read.
  if (!ini.ReadProblem().empty())
    throw SettingsWriteError(path,
                             "読み込めないファイルは書き換えません (" + ini.ReadProblem() + ")");
  ini.Commit();
}

}  // namespace

SettingsWriteError::SettingsWriteError(const std::string& path, const std::string& reason)
    : std::runtime_error(path + " に書き込めません\n" + reason), reason_(reason) {}

Settings LoadSettings(const std::string& path) {
  const ProfileFile ini(path);
  if (!ini.ReadProblem().empty())
    std::fprintf(stderr, "Mavu32: cannot read the settings file %s: %s\n", path.c_str(),
                 ini.ReadProblem().c_str());
  Settings settings;
  settings.SaveDat.SoundFolder = ini.ReadString(kSoundSection, "Path", "");
  settings.SaveDat.SoundInterval = ini.ReadInteger(kSoundSection, "Kan", 15);
  settings.SaveDat.SoundOn = ini.ReadInteger(kSoundSection, "AriNasi", 1);
  for (int n = 1; n <= kMaxSprites; ++n)
    settings.SpriteTable[static_cast<std::size_t>(n - 1)] = ReadPicture(ini, n);
  return settings;
}

// The rows with a picture become BMP1 to BMPm in table order. A picture
// section behind them that a former save left is kept, but its Fname is
// emptied, so that no picture the user has taken out comes back on the next
// load. The new content replaces the file in one step, so a failure leaves
// the old file whole.
void SaveSettings(const Settings& settings, const std::string& path) {
  try {
    WriteSettings(settings, path);
  } catch (const SettingsWriteError&) {
    throw;
  } catch (const ProfileWriteError& e) {
    throw SettingsWriteError(path, WriteFailureReason(e.code(), e.what()));
  } catch (const std::system_error& e) {
    throw SettingsWriteError(path, WriteFailureReason(e.code(), e.what()));
  } catch (const std::exception& e) {
    throw SettingsWriteError(path, e.what());
  }
}

}  // namespace mavu
