// The picture preparation of the saver window: every active sprite's picture
// is loaded with LoadPicture and, when that succeeds, masked with MakeMask.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "sprites/mavu_mv.h"

namespace mavu {

// Prepares sprites[0 .. size-1] with up to `threads` threads, the calling one
// included (0 means one per processor). Pictures are independent, so they are
// decoded at the same time, each into bitmaps of its own; the results are
// handed to the sprites in index order afterwards, exactly as loading them one
// after another would leave them. An exception from one picture stops the
// hand-over there: the sprites before it keep their pictures, it and the ones
// after stay as they were, and the exception is rethrown.
void PreparePictures(std::span<const std::unique_ptr<TmavuMv>> sprites, std::uint8_t palette_flag,
                     unsigned threads = 0);

}  // namespace mavu
