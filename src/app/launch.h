// How the program was asked to run. Besides the switches of the mode table
// (see mode.h), the arguments and environment that Linux screen-saver daemons
// use are understood: -root, -window-id ID and XSCREENSAVER_WINDOW ask for a
// saver inside a window we are given; -window asks for a saver in an ordinary
// window of its own, for trying it out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/mode.h"

namespace mavu {

struct Launch {
  enum class Kind {
    kTable,      // the mode table decides: `mode`
    kRoot,       // draw into the root window
    kWindowId,   // draw into window `window_id`
    kWindowed,   // draw into a window of our own, not full screen
    kWatch,      // the idle watcher, which starts the saver: `watch_seconds`
    kBadUsage,   // `error` says what is wrong
  };
  Kind kind = Kind::kTable;
  Mode mode = Mode::kSaverUnlessRunning;
  unsigned long window_id = 0;
  std::uint32_t watch_seconds = 0;
  std::string error;
};

// `args` are the arguments after the program name; `xscreensaver_window` is
// the value of XSCREENSAVER_WINDOW, or null when it is not set.
Launch ParseLaunch(const std::vector<std::string>& args, const char* xscreensaver_window);

// A window id as "0x400008" (hex digits of either case) or "4194312"
// (decimal). Nothing else may follow; 0 is no window.
std::optional<unsigned long> ParseWindowId(const std::string& text);

}  // namespace mavu
