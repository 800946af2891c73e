// mavu32-xscreensaver [--select]: adds Mavu32 to the user's XScreenSaver
// display modes (setup_command.h).
#include <string>
#include <vector>

#include "xscreensaver/setup_command.h"

int main(int argc, char** argv) {
  return mavu::xss::RunSetupCommand(std::vector<std::string>(argv + 1, argv + argc));
}
