// The device palette: the 256 colours that an 8-bit bitmap's indices stand
// for. On a palette display it is the colormap installed in the window, so a
// bitmap of 8 bits a pixel can be presented without translation. Index 0 is
// always black and index 255 always white, so the bitwise raster operations
// mean the same on indices as on colours.
#pragma once

#include <array>
#include <cstdint>

#include "platform/raster/bitmap.h"

namespace mavu {

using Palette = std::array<Color, 256>;

// A general-purpose palette: black, a 6x6x6 colour cube, a grey ramp, white.
const Palette& HalftonePalette();

const Palette& DevicePalette();
// Replaces the device palette. Entry 0 must be black and 255 white.
void SetDevicePalette(const Palette& palette);

// Index of the device palette entry nearest to c (pure black and pure white
// map to 0 and 255 exactly). Uses a table of 32768 entries built once per palette.
std::uint8_t NearestIndex(Color c);

}  // namespace mavu
