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
  DecodeEstimate estimate;
  bool admitted = false;
  int load = -1;
  int mask = -1;
  Bitmap image;
  Bitmap mask_bits;
  std::exception_ptr error;
};

void Estimate(const TmavuMv& sprite, Prepared& out) {
  try {
    out.estimate = EstimateImageFile(sprite.Fname);
  } catch (...) {
    out.error = std::current_exception();
  }
}

void PrepareOne(const TmavuMv& sprite, std::uint8_t palette_flag, Prepared& out) {
  if (out.error || !out.admitted) return;
  try {
    Bitmap* image = &(out.image = Bitmap(sprite.Image->Format()));
    out.load = LoadPicture(palette_flag, sprite.Fname, image, DecodeLimits{out.estimate.peak_bytes});
    if (out.load != 0) return;
    Bitmap* mask = &(out.mask_bits = Bitmap(sprite.Mask->Format()));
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

// Grants each picture, in index order, the memory its decode will hold at
// its peak, until the budget runs out; a picture that does not fit in what is
// left is refused, and a later, smaller one may still fit. Decided from the
// headers alone, so the outcome is the same on any number of threads.
void Admit(std::vector<Prepared>& prepared, std::uint8_t palette_flag, std::uint64_t budget) {
  std::uint64_t left = budget;
  for (Prepared& p : prepared) {
    if (!p.estimate.ok) continue;
    const std::uint64_t need = PictureMemory(p.estimate, palette_flag);
    if (need > left) continue;
    left -= need;
    p.admitted = true;
  }
}

}  // namespace

std::uint64_t PictureMemory(const DecodeEstimate& estimate, std::uint8_t palette_flag) {
  const int w = estimate.width, h = estimate.height;
  std::uint64_t bytes = estimate.peak_bytes + BitmapBytes(PixelFormat::k1Bit, w, h);
  if (palette_flag == 1) bytes += BitmapBytes(PixelFormat::k8Bit, w, h);
  return bytes;
}

std::uint64_t PictureBudget(const MemoryLimits& limits, std::uint64_t surface_bytes) {
  const std::uint64_t half = limits.available == kUnlimitedMemory ? kUnlimitedMemory : limits.available / 2;
  const std::uint64_t room = std::min({half, limits.address_space_left, limits.cgroup});
  return room == kUnlimitedMemory ? room : room - std::min(room, surface_bytes);
}

void PreparePictures(std::span<const std::unique_ptr<TmavuMv>> sprites, std::uint8_t palette_flag,
                     unsigned threads, std::uint64_t memory_budget) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Prepared> prepared(sprites.size());
  ForEachIndex(sprites.size(), threads, [&](std::size_t i) { Estimate(*sprites[i], prepared[i]); });
  Admit(prepared, palette_flag, memory_budget);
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
