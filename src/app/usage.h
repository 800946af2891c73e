// What --help and --version print.
#pragma once

#include <string>

namespace mavu {

// The program's version, as the about box shows it.
const char* ProgramVersion();

// The switches, one a line, and where the settings file lives.
std::string UsageText(const std::string& settings_path);

// "Mavu32 <version>".
std::string VersionText();

}  // namespace mavu
