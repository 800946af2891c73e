// Helpers for the picture decoder tests: external tools and PPM references.
#pragma once

#include <optional>
#include <string>

#include "platform/raster/bitmap.h"

namespace mavu::test {

// Whether a command-line tool can be run; tests that need one skip without it.
bool HaveTool(const std::string& name);
// Runs a shell command (arguments already quoted); true when it exits with 0.
bool Run(const std::string& command);
// Quotes a path for the shell.
std::string Quote(const std::string& s);

// Reads a binary PPM (P6) or PGM (P5) file with 8-bit samples as a k32Bit
// bitmap; nothing when the file is not one.
std::optional<Bitmap> ReadPnm(const std::string& path);

// Empty when both are k32Bit pictures of the same size and pixels, else a
// description of the first difference.
std::string Difference(const Bitmap& got, const Bitmap& want);

}  // namespace mavu::test
