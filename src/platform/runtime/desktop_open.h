// Opening a file with the desktop's own handler (xdg-open), without making
// the caller wait: the handler may run for as long as its viewer stays open.
#pragma once

#include <functional>
#include <string>

namespace mavu {

// How an attempt to open a file ended.
struct DesktopOpenResult {
  bool started = false;  // xdg-open could be run at all
  int exit_code = 0;     // its exit code, when it exited
  int signal = 0;        // the signal that ended it, if one did
  bool operator==(const DesktopOpenResult&) const = default;
};

// Runs "xdg-open <path>" (an argument list, no shell) and returns at once.
// `done` runs on the GUI thread, from an FLTK timeout, once xdg-open has
// ended; when it cannot be started, `done` runs before this returns.
void OpenWithXdg(const std::string& path, std::function<void(const DesktopOpenResult&)> done);

}  // namespace mavu
