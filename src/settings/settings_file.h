// The settings file mavu32.Ini in the program folder: the sound settings
// (section WAV) and the pictures (sections BMP1 to BMP10).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mavu {

// The sound settings kept in the settings file's WAV section.
struct SSAVEDAT {
  std::int32_t SoundOn = 1;        // 1: sounds play; anything else: none
  std::int32_t SoundInterval = 15; // seconds between two sounds
  std::string SoundFolder;         // folder whose WAV files are played
};

// Raised by SaveSettings when the file cannot be written; the message is
// "<full path> に書き込めません".
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// AppPath + "mavu32.Ini".
std::string SettingsPath();

// Fills SaveDat and the ten SpriteTable entries (creating missing sprite
// objects) from the file and lowers SpriteCount to the number of leading
// entries that name a picture. Never fails.
void LoadSettings();

// Writes SaveDat and the entries that have a picture, renumbered BMP1..BMPm;
// a section BMPm+1..BMP10 left in the file keeps its keys but its Fname is
// emptied. Every other line of the file stays as it was. A value is written
// without the line breaks it may hold, so that it stays on its one line. The
// file is replaced in one step: throws SettingsWriteError (also when the
// file's own permissions refuse the write), and on failure the file on disk
// and the globals are unchanged.
void SaveSettings();

}  // namespace mavu
