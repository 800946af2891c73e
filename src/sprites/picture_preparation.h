// The picture preparation of the saver window: every active sprite's picture
// is loaded with LoadPicture and, when that succeeds, masked with MakeMask.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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

// PreparePictures in two halves, for decoding on another thread while the
// sprites' own thread goes on: DecodePictures does the decoding and touches
// no sprite beyond reading its file name and bitmap formats, and reports
// nothing; HandOverPictures, on the sprites' thread, gives them the results,
// writes the lines about pictures not shown and rethrows a picture's
// exception, exactly as PreparePictures does. When `cancel` turns on, the
// decoding stops within a few rows and the results are only fit to be
// dropped.
class DecodedPictures {
 public:
  DecodedPictures();
  ~DecodedPictures();
  DecodedPictures(DecodedPictures&&) noexcept;
  DecodedPictures& operator=(DecodedPictures&&) noexcept;

  struct Picture;  // one sprite's results

 private:
  friend DecodedPictures DecodePictures(std::span<const std::unique_ptr<TmavuMv>>, std::uint8_t,
                                        unsigned, std::uint64_t, const std::atomic<bool>*);
  friend void HandOverPictures(std::span<const std::unique_ptr<TmavuMv>>, DecodedPictures);
  std::vector<Picture> pictures_;
};

DecodedPictures DecodePictures(std::span<const std::unique_ptr<TmavuMv>> sprites,
                               std::uint8_t palette_flag, unsigned threads = 0,
                               std::uint64_t memory_budget = kNoMemoryLimit,
                               const std::atomic<bool>* cancel = nullptr);
void HandOverPictures(std::span<const std::unique_ptr<TmavuMv>> sprites, DecodedPictures pictures);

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
