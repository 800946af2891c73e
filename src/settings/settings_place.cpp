#include "settings/settings_place.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "settings/program_folder.h"

namespace mavu {
namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir && *user->pw_dir == '/' ? user->pw_dir : "";
}

// Asked with the effective ids, as the creation of a file there would be.
bool MayWrite(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A file that cannot even be looked at (its folder is closed to the user)
// counts as there: reading it then says why it cannot be read.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Relative paths in the variable are to be ignored, as if it were not set.
  if (config && *config == '/') return WithSlash(config);
  const std::string home = HomeFolder();
  return home.empty() ? "" : WithSlash(home) + ".config/";
}

SettingsPlace FindSettingsPlace(const std::string& program_folder, const std::string& config_folder) {
  const std::string beside = program_folder + kSettingsFileName;
  if (config_folder.empty() || MayWrite(program_folder)) return {beside, beside};
  const std::string own = config_folder + kUserSettingsFolder + kSettingsFileName;
  return {Exists(own) ? own : beside, own};
}

SettingsPlace SettingsPlaceOfThisUser() {
  return FindSettingsPlace(ExecutableFolder(), UserConfigFolder());
}

}  // namespace mavu
