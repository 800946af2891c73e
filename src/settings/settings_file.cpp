#include "settings/settings_file.h"

#include "app/globals.h"

namespace mavu {

std::string SettingsPath() { return AppPath + "mavu32.Ini"; }

void LoadSettings() {
  for (auto& s : SpriteTable)
    if (!s) s = std::make_unique<TmavuMv>();
  SpriteCount = 0;
}

void SaveSettings() {}

}  // namespace mavu
