// Where the settings file lies for the user who runs the program. A portable
// or per-user install keeps it beside the executable; a system-wide install,
// whose folder the user may not write, keeps each user's settings in the
// user's configuration folder, starting from the ones beside the executable.
#pragma once

#include <string>

namespace mavu {

inline constexpr const char* kSettingsFileName = "mavu32.Ini";
// The settings' own folder in the user's configuration folder.
inline constexpr const char* kUserSettingsFolder = "mavu32/";

struct SettingsPlace {
  std::string read;   // the file the settings are read from (it need not exist)
  std::string write;  // the file a save writes (it and its folder need not exist)
  bool operator==(const SettingsPlace&) const = default;
};

// The user's configuration folder, ending with '/': $XDG_CONFIG_HOME when it
// is an absolute path, else the home folder's ".config" ($HOME, or the user
// database's home when HOME is not set). Empty when there is none.
std::string UserConfigFolder();

// Beside the program (`program_folder` + "mavu32.Ini") when the user may
// write `program_folder`. Otherwise the user's own file, `config_folder` +
// "mavu32/mavu32.Ini": read from there when it exists and else from beside
// the program, and written there. Without a configuration folder, beside the
// program. Both folders end with '/'.
SettingsPlace FindSettingsPlace(const std::string& program_folder, const std::string& config_folder);

// The place for the running program and user: FindSettingsPlace with
// ExecutableFolder() and UserConfigFolder(). The saver, the settings dialog
// and the usage text all ask here, so they always agree.
SettingsPlace SettingsPlaceOfThisUser();

}  // namespace mavu
