// A ~/.xscreensaver as xscreensaver-settings 6 writes it, for the tests of
// mavu32-xscreensaver (the edit and the command): most settings left out,
// fading off so that a daemon starts the display mode at once, and mode one
// on the third display mode, attraction.
#pragma once

#include <string>

namespace mavu::test {

inline const std::string kXScreenSaverFile =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for u on Mon Jan  1 10:00:00 2024.\n"
    "# https://www.jwz.org/xscreensaver/\n"
    "\n"
    "timeout:\t0:10:00\n"
    "lock:\t\tFalse\n"
    "fade:\t\tFalse\n"
    "mode:\t\tone\n"
    "selected:\t2\n"
    "textURL:\thttps://en.wikipedia.org/w/index.php?title=Special:NewPages&feed=rss\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\\\n"
    "-\t\t\t\tblitspin --root\t\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:  10\n";

}  // namespace mavu::test
