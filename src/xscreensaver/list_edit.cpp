#include "xscreensaver/list_edit.h"

namespace mavu::xss {
namespace {

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Whether a new display mode may start right after `raw_value`: it holds
// none yet, or its last one is ended by a line break.
bool EndsBetweenHacks(std::string_view raw_value) {
  const auto last = raw_value.find_last_not_of(" \t");
  return last == std::string_view::npos || raw_value[last] == '\n';
}

}  // namespace

std::string AppendToList(std::string_view text, const Setting& list, std::string_view entry) {
  std::vector<std::string> lines = ReadInitFile(text).lines;
  const bool between = EndsBetweenHacks(list.raw_value);
  const std::size_t last = list.end - 1;
  if (last > list.first && IsBlankLine(lines[last])) {
    // As XScreenSaver writes the list: each display mode on a line that ends
    // with "\n\" and a blank line to close it. The new one goes before that.
    std::string& before = lines[last - 1];  // ends with the joining backslash
    if (!between) before.insert(before.size() - 1, " \\n");
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), std::string(entry) + " \\n\\");
  } else {
    lines[last] += between ? "\\" : " \\n\\";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                 std::string(entry) + " \\n");
  }
  return JoinLines(lines);
}

std::string AppendLines(std::string_view text, const std::vector<std::string>& added) {
  std::vector<std::string> lines = ReadInitFile(text).lines;
  if (!lines.empty() && !IsBlankLine(lines.back())) lines.emplace_back();
  lines.insert(lines.end(), added.begin(), added.end());
  return JoinLines(lines);
}

std::string SetValue(std::string_view text, std::string_view key, std::string_view value) {
  const InitFile file = ReadInitFile(text);
  std::vector<std::string> lines = file.lines;
  const Setting* s = file.Find(key);
  if (!s) {
    // A last line that asks to be continued is ended first.
    if (!lines.empty() && !lines.back().empty() && lines.back().back() == '\\')
      lines.emplace_back();
    lines.push_back(std::string(key) + ":\t\t" + std::string(value));
    return JoinLines(lines);
  }
  const auto at = static_cast<std::ptrdiff_t>(s->first);
  lines.erase(lines.begin() + at, lines.begin() + static_cast<std::ptrdiff_t>(s->end));
  lines.insert(lines.begin() + at, s->key + ":\t\t" + std::string(value));
  return JoinLines(lines);
}

}  // namespace mavu::xss
