#include "sprites/picture_preparation.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "sprites/nuki_gata.h"

namespace mavu {
namespace {

// One sprite's results, built aside until the hand-over.
struct Prepared {
  int load = -1;
  int mask = -1;
  Bitmap image;
  Bitmap mask_bits;
  std::exception_ptr error;
};

void PrepareOne(const TmavuMv& sprite, std::uint8_t palette_flag, Prepared& out) {
  try {
    // A missing bitmap object is passed on as such, so the picture functions
    // answer for it as they would for the sprite itself.
    Bitmap* image = nullptr;
    if (sprite.Image) image = &(out.image = Bitmap(sprite.Image->Format()));
    out.load = LoadPicture(palette_flag, sprite.Fname, image);
    if (out.load != 0) return;
    Bitmap* mask = nullptr;
    if (sprite.Mask) mask = &(out.mask_bits = Bitmap(sprite.Mask->Format()));
    out.mask = MakeMask(image, mask);
  } catch (...) {
    out.error = std::current_exception();
  }
}

// Runs work(i) for every i below count, each exactly once, on up to `threads`
// threads. Each thread takes the next index when it is done with one, so at
// most `threads` pictures are being decoded at any moment.
template <typename Work>
void ForEachIndex(std::size_t count, unsigned threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto drain = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::jthread> helpers;
  const std::size_t wanted = std::min<std::size_t>(threads, count);
  try {
    for (std::size_t t = 1; t < wanted; ++t) helpers.emplace_back(drain);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running (and this one) do the rest.
  }
  drain();
}

}  // namespace

void PreparePictures(std::span<const std::unique_ptr<TmavuMv>> sprites, std::uint8_t palette_flag,
                     unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Prepared> prepared(sprites.size());
  ForEachIndex(sprites.size(), threads,
               [&](std::size_t i) { PrepareOne(*sprites[i], palette_flag, prepared[i]); });
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    TmavuMv& sprite = *sprites[i];
    Prepared& p = prepared[i];
    if (p.load == 0) *sprite.Image = std::move(p.image);
    if (p.load == 0 && p.mask == 0) *sprite.Mask = std::move(p.mask_bits);
    if (p.error) std::rethrow_exception(p.error);
  }
}

}  // namespace mavu
