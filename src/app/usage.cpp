/*
 * Builds the help and version texts as strings and leaves printing to the caller. The switches are
 * written out by hand, apart from the code in launch.cpp and mode.cpp that parses them, so a
 * change there has to be repeated here.
 */
#include "app/usage.h"

namespace mavu {

const char* ProgramVersion() { return MAVU_VERSION; }

std::string UsageText(const std::string& settings_path) {
  // The literals up to "Settings: " join at compile time into one; adding settings_path makes it a
  // std::string, and the rest is appended to that.
  return "Usage: mavu32 [switch]\n"
         "A picture screen saver: up to ten pictures move over a black screen.\n"
         "Only the first argument counts, and case matters.\n"
         "\n"
         "  (none)                 the saver, full screen, unless another saver runs\n"
         "  /s, -s                 the saver, full screen, even beside another one\n"
         "  /c, -c                 the settings dialog (in Japanese)\n"
         "  /p, -p                 end at once (there is no preview)\n"
         "  --root, -root          draw into the window named by XSCREENSAVER_WINDOW,\n"
         "                         else into the root window (for screen-saver daemons)\n"
         "  --window-id, -window-id ID\n"
         "                         draw into window ID (0x400008 or decimal)\n"
         "  --window, -window      the saver in an ordinary window, to try settings out\n"
         "  --watch [SECONDS]      the idle watcher: starts the saver after SECONDS (600)\n"
         "                         of idleness and ends it when you are active again\n"
         "  --help, -h             this text\n"
         "  --version              the version\n"
         "\n"
         "A key, a left click or moving the mouse ends the saver.\n"
         "On a Wayland desktop the full-screen saver is a Wayland client;\n"
         "MAVU32_DISPLAY=x11 in the environment keeps it on X11.\n"
         "Settings: " + settings_path + "\n"
         "More in the manual: man 6 mavu32\n";
}

// One operand has to be a std::string, because two C strings cannot be added.
std::string VersionText() { return std::string("Mavu32 ") + ProgramVersion() + "\n"; }

}  // namespace mavu
