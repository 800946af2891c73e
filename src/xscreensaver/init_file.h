// XScreenSaver's settings file (~/.xscreensaver) read the way XScreenSaver 6
// reads it, so that an edit can be checked against what the daemon will see.
// A line that ends with a backslash goes on in the next one; then \n, \r and
// \t stand for their characters and a backslash before any other character
// for that character; blanks around the whole are dropped; lines that start
// with #, ! or ; are comments; the text before the first colon is the key,
// matched without regard to case ("*programs" is no key XScreenSaver knows);
// and of a key given twice the last one counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mavu::xss {

// One setting: the physical lines [first, end) that read as one line, its key
// (as written, without the blanks before it) and its value.
struct Setting {
  std::size_t first = 0, end = 0;
  std::string key;
  std::string raw_value;  // the text after the colon, escapes read, blanks kept
  std::string value;      // the same without the blanks at its ends
};

struct InitFile {
  std::vector<std::string> lines;  // the physical lines, without their line ends
  std::vector<Setting> settings;   // in file order
  // The setting XScreenSaver takes for `key`: the last one; nullptr if none.
  const Setting* Find(std::string_view key) const;
};

InitFile ReadInitFile(std::string_view text);

// The lines back into a file's text, each ending with a line end.
std::string JoinLines(const std::vector<std::string>& lines);

// One display mode of a `programs:` list: "-" (switched off), "visual:",
// "\"name\"" and the command, whose blanks XScreenSaver squeezes to one space
// up to the first quote or backslash.
struct Hack {
  bool enabled = true;
  std::string visual, name, command;
  bool operator==(const Hack&) const = default;
};

// The display modes of a `programs:` value, one a line; blank lines are none.
std::vector<Hack> ParseHacks(std::string_view value);

// A command with its blanks squeezed as XScreenSaver squeezes them.
std::string SqueezeCommand(std::string_view command);

// An integer setting (`selected:`) as XScreenSaver reads it: an optional sign
// and digits between blanks; anything else reads as 0.
int ReadInteger(std::string_view value);

// Compares keys as XScreenSaver does, without regard to case.
bool SameKey(std::string_view a, std::string_view b);

}  // namespace mavu::xss
