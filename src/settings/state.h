// The program's shared state: the sprite table and its active count, the
// sound settings, the program folder and whether the display uses a palette.
// It lives here, below the saver and the dialog that both use it, in one
// place, so a test can set it up and tear it down (ResetProcessState puts it
// back to the program's start).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "settings/settings_file.h"
#include "sprites/mavu_mv.h"

namespace mavu {

inline constexpr int kMaxSprites = 10;

extern std::array<std::unique_ptr<TmavuMv>, kMaxSprites> SpriteTable;
extern std::int32_t SpriteCount;
extern SSAVEDAT SaveDat;
extern std::string AppPath;  // the executable's folder, ending with '/'
extern bool PaletteDevice;

// The folder of the running executable, with a trailing '/'.
std::string ExecutableFolder();
// Makes ExecutableFolder answer `folder` (empty: the real one). For tests,
// which keep their settings files in folders of their own.
void OverrideExecutableFolder(const std::string& folder);

}  // namespace mavu
