// The saver's pictures prepared on a thread of their own, so that its
// windows are up, black, and take a key, a click or the mouse while large
// pictures decode. Only the decoding runs there; the sprites get their
// pictures on the event loop's thread, with the same lines and errors as a
// preparation that runs there whole.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>

#include "platform/runtime/background_work.h"
#include "sprites/mavu_mv.h"
#include "sprites/picture_preparation.h"

namespace mavu {

class BackgroundPictures {
 public:
  // Starts decoding the pictures of `sprites`, which stay in place and
  // untouched (file names and bitmap formats read) until HandOver; `ready`
  // runs on the event loop's thread once they are decoded. Throws
  // std::system_error when no thread is to be had.
  BackgroundPictures(std::span<const std::unique_ptr<TmavuMv>> sprites, std::uint8_t palette_flag,
                     std::uint64_t memory_budget, std::function<void()> ready);
  // Stops a decoding under way within a few rows and waits for its thread.
  ~BackgroundPictures() = default;
  BackgroundPictures(const BackgroundPictures&) = delete;
  BackgroundPictures& operator=(const BackgroundPictures&) = delete;

  // Once ready (and once only): gives the sprites their pictures exactly as
  // PreparePictures does, reporting the pictures not shown and rethrowing a
  // picture's exception.
  void HandOver();

 private:
  std::span<const std::unique_ptr<TmavuMv>> sprites_;
  DecodedPictures decoded_;
  std::exception_ptr error_;
  BackgroundWork work_;  // last: it goes first, before what its thread fills
};

}  // namespace mavu
