// The watcher as a process: it finds the desktop's idle source, serves or
// reads the session's inhibitors, and starts and ends the saver as the
// Watcher decides, in one poll() loop that wakes only when something
// happens.
#pragma once

#include <cstdint>
#include <string>

namespace mavu::watch {

// Runs until SIGTERM, SIGINT or SIGHUP or the end of the session (the saver
// is ended first). `saver_exe` is started with "/s". Returns the exit code:
// 0, or 1 when the desktop offers no idle source.
int RunWatch(std::uint32_t seconds, const std::string& saver_exe);

}  // namespace mavu::watch
