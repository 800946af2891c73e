// The command mavu32-xscreensaver [--select]: adds Mavu32 to the display
// modes in ~/.xscreensaver (and with --select makes it the one that runs),
// for the mavu32 command that lies beside it.
//
// The file is read, edited and replaced while the lock on its folder is
// held, so runs at the same time add the saver once; it is replaced in one
// step (through a symbolic link, keeping its permissions), so a run that is
// killed or finds the disk full leaves the old file or the new one, never a
// part; and what was written is read back before the command says so.
#pragma once

#include <string>
#include <vector>

namespace mavu::xss {

// `args` are the arguments after the command's name. Returns the exit status:
// 0 done, 1 failed (the message says why), 2 bad usage.
int RunSetupCommand(const std::vector<std::string>& args);

}  // namespace mavu::xss
