/*
 * Runs DecodePictures on a worker and keeps its result or its exception in members until HandOver
 * collects them.
 */
#include "saver/background_pictures.h"

#include <utility>

namespace mavu {

BackgroundPictures::BackgroundPictures(std::span<const std::unique_ptr<TmavuMv>> sprites,
                                       std::uint8_t palette_flag, std::uint64_t memory_budget,
                                       std::function<void()> ready)
    : sprites_(sprites),
      work_(
          [this, palette_flag, memory_budget](const std::atomic<bool>& cancel) {
            // Caught here so that HandOver can raise it on its caller's thread.
            try {
              decoded_ = DecodePictures(sprites_, palette_flag, 0, memory_budget, &cancel);
            } catch (...) {
              error_ = std::current_exception();
            }
          },
          std::move(ready)) {}

void BackgroundPictures::HandOver() {
  // A stored error is cleared and rethrown first, so the sprites are given nothing then.
  if (std::exception_ptr error = std::exchange(error_, nullptr)) std::rethrow_exception(error);
  HandOverPictures(sprites_, std::move(decoded_));
}

}  // namespace mavu
