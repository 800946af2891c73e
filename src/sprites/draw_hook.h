// The motion routines draw through this hook rather than calling DrawSprite
// directly, so a test can see every draw call (where, how big, with what)
// without looking at pixels. It is DrawSprite unless a test replaces it.
#pragma once

#include <cstdint>

#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"

namespace mavu {

using DrawSpriteFn = int (*)(std::uint8_t kasa, std::int32_t x, std::int32_t y,
                             const Bitmap* mask, const Bitmap* image, Canvas* target,
                             double scale);

// The function the motion routines draw with.
DrawSpriteFn DrawSpriteHook();
// Replaces it (nullptr: DrawSprite again). For tests.
void SetDrawSpriteHook(DrawSpriteFn fn);

}  // namespace mavu
