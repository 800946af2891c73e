/*
 * Defines the shared state, returns it to its start values on a process state reset, and finds the
 * executable's folder unless an override is set.
 */
#include "settings/state.h"

#include <unistd.h>

#include <climits>

#include "platform/runtime/process_state.h"

namespace mavu {

std::array<std::unique_ptr<TmavuMv>, kMaxSprites> SpriteTable;
std::int32_t SpriteCount = 0;
SSAVEDAT SaveDat;
std::string AppPath;
bool PaletteDevice = false;

namespace {

// The five shared values as at program start.
void ResetGlobals() {
  for (auto& s : SpriteTable) s.reset();
  SpriteCount = 0;
  SaveDat = SSAVEDAT{};
  AppPath.clear();
  PaletteDevice = false;
}

std::string g_folder_override;

// Initialising this constant does the registering; its value is not used.
[[maybe_unused]] const bool g_state_reset_registered = RegisterStateReset([] {
  ResetGlobals();
  g_folder_override.clear();
});

}  // namespace

void OverrideExecutableFolder(const std::string& folder) { g_folder_override = folder; }

std::string ExecutableFolder() {
  if (!g_folder_override.empty()) return g_folder_override;
  char buf[PATH_MAX];
  // readlink writes no terminating NUL, so n alone gives the length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  // With the slash kept, /opt/a/prog gives /opt/a/.
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

}  // namespace mavu
