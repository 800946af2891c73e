// Adding Mavu32 to a user's XScreenSaver display modes, as text in and text
// out, checked before anything is written: the new file must read, the way
// XScreenSaver reads it, as the old list with Mavu32 added at its end and
// every other setting as it was. Adding at the end leaves each display mode
// where it was, so `selected:` names the same one as before. With `select`,
// `mode:` becomes "one" and `selected:` names Mavu32.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mavu::xss {

struct SaverSetup {
  std::string text;        // the new content (the old one when nothing changes)
  bool added = false;      // Mavu32 was not in the list before
  std::size_t index = 0;   // its place in the list, from 0
};

// `before` is the file's content, empty when there is none; `defaults` the
// lines of XScreenSaver's own list (its app-defaults' `*programs:`), which it
// uses while the file has no list and which then start the new one; `command`
// what XScreenSaver is to run (SaverCommand). Throws std::runtime_error, with
// the reason, when the result would not read as intended.
SaverSetup SetUpSaver(std::string_view before, const std::vector<std::string>& defaults,
                      const std::string& command, bool select);

// The lines of the `*programs:` resource in an app-defaults file, the key
// made `programs:`; empty when it has none.
std::vector<std::string> DefaultListLines(std::string_view app_defaults);

}  // namespace mavu::xss
