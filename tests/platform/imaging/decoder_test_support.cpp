/*
 * Runs shell commands and compares pictures for the decoder tests. HaveTool and Run both hand
 * their text to the shell, so a path has to go through Quote first. ReadPnm turns a reference file
 * into a 32-bit bitmap, and Difference then goes row by row from the top and stops at the first
 * pixel that differs.
 */
#include "decoder_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/test_support.h"

namespace mavu::test {

bool HaveTool(const std::string& name) {
  return Run("command -v " + Quote(name) + " >/dev/null 2>&1");
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quote(const std::string& s) {
  std::string q = "'";
  // A quote inside the text closes the string, adds an escaped quote and opens it again: a'b
  // becomes 'a'\''b'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::optional<Bitmap> ReadPnm(const std::string& path) {
  const std::string text = ReadFile(path);
  std::istringstream in(text);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  if ((magic != "P6" && magic != "P5") || maxval != 255 || w <= 0 || h <= 0) return std::nullopt;
  const std::size_t channels = magic == "P6" ? 3 : 1;
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;  // one whitespace byte
  // The pixel loop reads without checking bounds, so this must come first: 13 x 7 in P6 needs 273
  // bytes after the header.
  if (text.size() < start + channels * static_cast<std::size_t>(w) * h) return std::nullopt;
  Bitmap pic(PixelFormat::k32Bit);
  pic.SetSize(w, h);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + start;
  // A P5 sample is repeated in all three channels, 0x80 becoming 0x808080.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += channels)
      pic.SetRawPixel(x, y, channels == 3 ? (p[0] << 16 | p[1] << 8 | p[2]) : p[0] * 0x010101u);
  return pic;
}

std::string Difference(const Bitmap& got, const Bitmap& want) {
  std::ostringstream s;
  if (got.Format() != PixelFormat::k32Bit) return "not a 32-bit bitmap";
  if (got.Width() != want.Width() || got.Height() != want.Height()) {
    s << "size " << got.Width() << "x" << got.Height() << ", want " << want.Width() << "x"
      << want.Height();
    return s.str();
  }
  for (int y = 0; y < got.Height(); ++y)
    for (int x = 0; x < got.Width(); ++x)
      if (got.RawPixel(x, y) != want.RawPixel(x, y)) {
        s << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex
          << got.RawPixel(x, y) << ", want 0x" << want.RawPixel(x, y);
        return s.str();
      }
  return {};
}

}  // namespace mavu::test
