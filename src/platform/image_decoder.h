// Decoding picture files (BMP and JPEG) into 32-bit bitmaps. The file's type
// is known from its content, not its name. A file that cannot be read, whose
// header and data disagree, or whose size is absurd (a side above 32767 or
// more than 2^28 pixels) is refused with a reason; no file can make the
// decoder allocate more than the picture needs, and none can crash it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace mavu {

inline constexpr int kMaxPictureSide = 32767;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;

struct DecodeResult {
  bool ok = false;
  std::string error;  // why it failed, for logs and tests
};

// Decodes the file at `path` into `out`, which becomes a k32Bit bitmap of the
// picture's size. On failure `out` is left as it was.
DecodeResult DecodeImageFile(const std::string& path, Bitmap& out);

// The same for a picture held in memory.
DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap& out);

}  // namespace mavu
