// Mavu32's display mode in XScreenSaver's list: the command XScreenSaver
// runs and the line that carries it in the settings file.
#pragma once

#include <string>
#include <string_view>

namespace mavu::xss {

inline constexpr const char* kSaverName = "Mavu32";

// The path as one word for the shell: as it is when it holds only letters,
// digits and / . _ - + , : @ % (and any non-ASCII bytes), else in single
// quotes. XScreenSaver runs a command through /bin/sh when it holds a quote
// or another of the shell's special characters, and splits it at blanks
// itself otherwise, so a path with a blank, a quote or a $ needs quoting.
std::string ShellWord(std::string_view path);

// The command that runs the saver at `path` in XScreenSaver's window.
// Throws std::runtime_error for a path with a control character (a line
// break would end the display mode in the middle).
std::string SaverCommand(std::string_view path);

// The settings file's line for the display mode: its name and the command,
// with the backslashes the file's reading takes away doubled.
std::string SaverEntry(std::string_view command);

}  // namespace mavu::xss
