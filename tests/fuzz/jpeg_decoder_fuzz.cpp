// Feeds arbitrary bytes to the picture decoder; it must refuse or decode them
// without crashing, hanging or reading out of bounds.
#include <cstddef>
#include <cstdint>

#include "platform/imaging/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mavu::Bitmap pic;
  mavu::DecodeImage(data, size, pic);
  return 0;
}
