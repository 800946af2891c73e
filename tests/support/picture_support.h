// Helpers for tests that build small bitmaps and picture files.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/bitmap.h"

namespace mavu::test {

// A w x h bitmap whose raw pixel values, row by row from the top, are `raw`.
inline Bitmap MakeBitmap(PixelFormat format, int w, int h, const std::vector<std::uint32_t>& raw) {
  Bitmap b(format);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetRawPixel(x, y, raw[static_cast<std::size_t>(y) * w + x]);
  return b;
}

// Fills with random raw values; about one pixel in four is black or white,
// so masks and bitwise operations meet their edge values often.
inline void FillRandom(Bitmap& b, std::mt19937& rng) {
  const std::uint32_t white = RawValueOf(b.Format(), kWhite);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const auto r = static_cast<std::uint32_t>(rng());
      const std::uint32_t v = (r & 7) == 0 ? white : (r & 7) == 1 ? 0 : r >> 8;
      b.SetRawPixel(x, y, v & white);
    }
}

// A draw of `rng` in [0, n), for sizes and places (n > 0).
inline int RandomBelow(std::mt19937& rng, int n) {
  return static_cast<int>(rng() % static_cast<unsigned>(n));
}

inline Bitmap RandomBitmap(PixelFormat format, int w, int h, std::mt19937& rng) {
  Bitmap b(format);
  b.SetSize(w, h);
  FillRandom(b, rng);
  return b;
}

// Raw pixels, row by row, for comparing whole bitmaps in test messages.
inline std::vector<std::uint32_t> RawPixels(const Bitmap& b) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.RawPixel(x, y));
  return out;
}

// An uncompressed 24-bit bottom-up BMP file of w x h; `pixels` row by row
// from the top.
inline std::string Bmp24(int w, int h, const std::vector<Color>& pixels) {
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
  std::string f(size, '\0');
  auto put32 = [&f](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  f[26] = 1, f[28] = 24;
  put32(34, static_cast<std::uint32_t>(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = pixels[static_cast<std::size_t>(y) * w + x];
      const std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + 3 * x;
      f[at] = static_cast<char>(c & 0xFF);
      f[at + 1] = static_cast<char>(c >> 8 & 0xFF);
      f[at + 2] = static_cast<char>(c >> 16 & 0xFF);
    }
  return f;
}

}  // namespace mavu::test
