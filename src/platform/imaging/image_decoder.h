// Decoding picture files (BMP and JPEG) into 32-bit bitmaps. The file's type
// is known from its content, not its name. A file that cannot be read, whose
// header and data disagree, or whose size is absurd (a side above 32767 or
// more than 2^28 pixels) is refused with a reason; no file can make the
// decoder allocate more than the picture needs, and none can crash it. A
// JPEG file whose scans would take far more work than its picture needs is
// refused too, and so is a picture that needs more memory than the caller
// allows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raster/bitmap.h"

namespace mavu {

inline constexpr int kMaxPictureSide = 32767;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;
inline constexpr std::uint64_t kNoMemoryLimit = UINT64_MAX;

struct DecodeResult {
  bool ok = false;
  std::string error;  // why it failed, for logs and tests
};

// The most memory, in bytes, that decoding one picture may hold at once: for
// DecodeImageFile the file's bytes, the decoder's own buffers and the picture;
// for DecodeImage the last two. A decoding whose `cancel` flag turns on
// (another thread sets it) stops within a few rows and fails with
// kDecodeCancelled.
struct DecodeLimits {
  std::uint64_t memory_bytes = kNoMemoryLimit;
  const std::atomic<bool>* cancel = nullptr;
};

inline constexpr char kDecodeCancelled[] = "the decoding was cancelled";

// Whether the work that `cancel` (none: nothing) stops has been cancelled.
inline bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}
inline bool Cancelled(const DecodeLimits& limits) { return Cancelled(limits.cancel); }

// What DecodeImageFile will need for a file, from the file's header.
struct DecodeEstimate {
  bool ok = false;
  std::string error;  // why the file will be refused
  int width = 0;
  int height = 0;
  std::uint64_t peak_bytes = 0;  // the least DecodeLimits::memory_bytes that decodes it
};

// Decodes the file at `path` into `out`, which becomes a k32Bit bitmap of the
// picture's size. On failure `out` is left as it was.
DecodeResult DecodeImageFile(const std::string& path, Bitmap& out, const DecodeLimits& limits = {});

// The same for a picture held in memory.
DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap& out,
                         const DecodeLimits& limits = {});

// Reads the file's header (all of a JPEG file, whose scans are counted) and
// says what decoding it will take, or why it will be refused, without
// decoding it. Reading and counting stop when `cancel` turns on (the
// estimate then fails with kDecodeCancelled).
DecodeEstimate EstimateImageFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);

}  // namespace mavu
