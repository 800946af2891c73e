// The saver's own 256-colour palette, installed as the window's colormap on a
// palette display: the fixed colours at both ends, eight rings of hues from
// bright to dark, a grey ramp and pale hues.
#pragma once

#include "platform/raster/palette.h"

namespace mavu {

const Palette& SaverPalette();

}  // namespace mavu
