// The picture preparation of the saver window: every active sprite's picture
// is loaded with LoadPicture and, when that succeeds, masked with MakeMask.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/imaging/image_decoder.h"
#include "platform/runtime/memory_limits.h"
#include "sprites/mavu_mv.h"

namespace mavu {

// Prepares sprites[0 .. size-1] with up to `threads` threads, the calling one
// included (0 means one per processor). Pictures are independent, so they are
// decoded at the same time, each into bitmaps of its own; the results are
// handed to the sprites in index order afterwards, exactly as loading them one
// after another would leave them. An exception from one picture stops the
// hand-over there: the sprites before it keep their pictures, it and the ones
// after stay as they were, and the exception is rethrown.
//
// Together the pictures take at most `memory_budget` bytes at their peaks
// (PictureMemory). Before anything is decoded, each picture in index order is
// granted its peak from what is left, read from its file's header; one that
// does not fit is refused like an unreadable file, and its decoding is held
// to what it was granted.
void PreparePictures(std::span<const std::unique_ptr<TmavuMv>> sprites, std::uint8_t palette_flag,
                     unsigned threads = 0, std::uint64_t memory_budget = kNoMemoryLimit);

// How much memory the pictures may take together: the smallest of half the
// memory the system has available when the saver starts, the address space
// the process may still map, and the memory limit of its control groups,
// less what the drawing surfaces take (`surface_bytes`). Decoding to the last
// byte of any of these would push the desktop into swapping or the
// out-of-memory killer, or fail part-way.
std::uint64_t PictureBudget(const MemoryLimits& limits, std::uint64_t surface_bytes);

// What preparing one picture holds at its peak: its decoding, the picture at
// 8 bits a pixel (palette_flag 1) and its mask.
std::uint64_t PictureMemory(const DecodeEstimate& estimate, std::uint8_t palette_flag);

}  // namespace mavu
