#include "sprites/picture_preparation.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/app_errors.h"
#include "sprites/nuki_gata.h"

namespace mavu {

// One sprite's results, built aside until the hand-over.
struct DecodedPictures::Picture {
  DecodeEstimate estimate;
  bool admitted = false;
  int load = -1;
  int mask = -1;
  Bitmap image;
  Bitmap mask_bits;
  std::exception_ptr error;
  std::string failure;  // why the picture cannot be shown: its file and the reason
};

namespace {

using Prepared = DecodedPictures::Picture;

void Estimate(const TmavuMv& sprite, const std::atomic<bool>* cancel, Prepared& out) {
  try {
    out.estimate = EstimateImageFile(sprite.Fname, cancel);
    if (!out.estimate.ok) out.failure = out.estimate.error;
  } catch (...) {
    out.error = std::current_exception();
  }
}

void PrepareOne(const TmavuMv& sprite, std::uint8_t palette_flag, const std::atomic<bool>* cancel,
                Prepared& out) {
  if (out.error || !out.admitted || Cancelled(cancel)) return;
  try {
    Bitmap* image = &(out.image = Bitmap(sprite.Image->Format()));
    out.load = LoadPicture(palette_flag, sprite.Fname, image, DecodeLimits{out.estimate.peak_bytes, cancel});
    if (out.load != 0) {
      out.failure = LoadPictureError();
      return;
    }
    if (Cancelled(cancel)) return;
    Bitmap* mask = &(out.mask_bits = Bitmap(sprite.Mask->Format()));
    out.mask = MakeMask(image, mask);
    if (out.mask != 0) out.failure = sprite.Fname + ": no memory for its mask";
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

std::string Megabytes(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// Grants each picture, in index order, the memory its decode will hold at
// its peak, until the budget runs out; a picture that does not fit in what is
// left is refused, and a later, smaller one may still fit. Decided from the
// headers alone, so the outcome is the same on any number of threads.
void Admit(std::span<const std::unique_ptr<TmavuMv>> sprites, std::vector<Prepared>& prepared,
           std::uint8_t palette_flag, std::uint64_t budget) {
  std::uint64_t left = budget;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    Prepared& p = prepared[i];
    if (!p.estimate.ok) continue;
    const std::uint64_t need = PictureMemory(p.estimate, palette_flag);
    if (need > left) {
      p.failure = sprites[i]->Fname + ": the picture needs " + Megabytes(need) + " of memory, " +
                  Megabytes(left) + " are left beside the other pictures";
      continue;
    }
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

DecodedPictures::DecodedPictures() = default;
DecodedPictures::~DecodedPictures() = default;
DecodedPictures::DecodedPictures(DecodedPictures&&) noexcept = default;
DecodedPictures& DecodedPictures::operator=(DecodedPictures&&) noexcept = default;

DecodedPictures DecodePictures(std::span<const std::unique_ptr<TmavuMv>> sprites,
                               std::uint8_t palette_flag, unsigned threads,
                               std::uint64_t memory_budget, const std::atomic<bool>* cancel) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  DecodedPictures decoded;
  std::vector<Prepared>& prepared = decoded.pictures_;
  prepared.resize(sprites.size());
  ForEachIndex(sprites.size(), threads, [&](std::size_t i) {
    if (!Cancelled(cancel)) Estimate(*sprites[i], cancel, prepared[i]);
  });
  Admit(sprites, prepared, palette_flag, memory_budget);
  ForEachIndex(sprites.size(), threads,
               [&](std::size_t i) { PrepareOne(*sprites[i], palette_flag, cancel, prepared[i]); });
  return decoded;
}

void HandOverPictures(std::span<const std::unique_ptr<TmavuMv>> sprites, DecodedPictures pictures) {
  std::vector<Prepared>& prepared = pictures.pictures_;
  for (std::size_t i = 0; i < std::min(sprites.size(), prepared.size()); ++i) {
    TmavuMv& sprite = *sprites[i];
    Prepared& p = prepared[i];
    if (p.load == 0) *sprite.Image = std::move(p.image);
    if (p.load == 0 && p.mask == 0) *sprite.Mask = std::move(p.mask_bits);
    if (!p.failure.empty() && !sprite.Fname.empty())
      ReportWarning("picture " + std::to_string(i + 1) + " is not shown: " + p.failure);
    if (p.error) std::rethrow_exception(p.error);
  }
}

void PreparePictures(std::span<const std::unique_ptr<TmavuMv>> sprites, std::uint8_t palette_flag,
                     unsigned threads, std::uint64_t memory_budget) {
  HandOverPictures(sprites, DecodePictures(sprites, palette_flag, threads, memory_budget));
}

}  // namespace mavu
