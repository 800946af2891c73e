// Edits of XScreenSaver's settings file that touch as little as they can:
// every line they do not name stays as it was, byte for byte. Each takes the
// file's text and returns the new text; lines come back with line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xscreensaver/init_file.h"

namespace mavu::xss {

// Adds `entry` (one display mode, as it is to be written on a line of its
// own) at the end of the list that `list` holds, so no display mode before
// it changes its place.
std::string AppendToList(std::string_view text, const Setting& list, std::string_view entry);

// Adds `lines` at the end of the file, after a blank line, which also ends
// a last line that asks to be continued.
std::string AppendLines(std::string_view text, const std::vector<std::string>& lines);

// Gives `key` the value: the setting XScreenSaver takes for it is rewritten
// as one line, or a line is added at the end.
std::string SetValue(std::string_view text, std::string_view key, std::string_view value);

}  // namespace mavu::xss
