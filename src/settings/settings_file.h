// The settings file mavu32.Ini: the sound settings (section WAV) and the
// pictures (sections BMP1 to BMP10). Where it lies is settings_place.h's.
#pragma once

#include <stdexcept>
#include <string>

#include "settings/settings.h"

namespace mavu {

// Raised by SaveSettings when the file cannot be written. The message's first
// line is "<full path> に書き込めません"; the second says why.
class SettingsWriteError : public std::runtime_error {
 public:
  SettingsWriteError(const std::string& path, const std::string& reason);
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// The settings in the file at `path`. Whatever is missing, from a key to the
// whole file, takes its default; numbers of a picture keep their low eight
// bits. Never fails: a file that is there but cannot be read whole is told on
// standard error in one line (the file and why), and what could be read
// counts.
Settings LoadSettings(const std::string& path);

// Writes the sound settings and the rows that have a picture, renumbered
// BMP1..BMPm, into the file at `path`, making its folder (for the user's
// own) when there is none; a section BMPm+1..BMP10 left in the file keeps its
// keys but its Fname is emptied. Every other line of the file stays as it
// was. A value is written without the line breaks it may hold, so that it
// stays on its one line. The file is replaced in one step: throws
// SettingsWriteError (also when the file's own permissions refuse the write),
// and on failure the file on disk is unchanged.
void SaveSettings(const Settings& settings, const std::string& path);

}  // namespace mavu
