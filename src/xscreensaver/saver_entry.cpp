/*
 * Builds the text of one display mode in two layers of quoting: SaverCommand refuses control
 * characters, quotes the path for the shell through ShellWord and adds --root, and SaverEntry then
 * escapes the finished command for the settings file.
 */
#include "xscreensaver/saver_entry.h"

#include <stdexcept>

namespace mavu::xss {
namespace {

bool IsPlain(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/._-+,:@%").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string ShellWord(std::string_view path) {
  bool plain = !path.empty();
  for (char c : path) plain = plain && IsPlain(static_cast<unsigned char>(c));
  if (plain) return std::string(path);
  std::string word = "'";
  // A single quote cannot stand inside single quotes, so it ends them, adds an escaped quote and
  // opens them again: a'b becomes 'a'\''b'.
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string SaverCommand(std::string_view path) {
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw std::runtime_error("the path " + std::string(path) + " holds a control character");
  return ShellWord(path) + " --root";
}

std::string SaverEntry(std::string_view command) {
  std::string entry = std::string("  \"") + kSaverName + "\"  ";
  for (char c : command) entry += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return entry;
}

}  // namespace mavu::xss
