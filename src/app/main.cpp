// Mavu32: a picture screen saver. The first argument chooses the mode: the
// settings dialog, the saver, or an immediate end.
#include "app/mode.h"
#include "app/saver_mode.h"
#include "settings/settings_mode.h"

int main(int argc, char** argv) {
  using namespace mavu;
  switch (ChooseMode(argc > 1 ? argv[1] : "")) {
    case Mode::kExit: return 0;
    case Mode::kSettings: return RunSettingsMode();
    case Mode::kSaver: return RunSaverMode(false);
    case Mode::kSaverUnlessRunning: return RunSaverMode(true);
  }
  return 0;
}
