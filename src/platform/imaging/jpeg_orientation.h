// The EXIF orientation of a photo and turning a decoded picture upright.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster/bitmap.h"

namespace mavu::detail {

// The orientation tag (1..8) of an APP1 marker's payload ("Exif\0\0" and a
// TIFF block in either byte order). 1, "as stored", when the payload is no
// EXIF block, has no orientation, or is damaged.
int ExifOrientation(const std::uint8_t* payload, std::size_t size);

// A k32Bit picture turned upright from the given orientation: 2 mirrored,
// 3 turned half round, 4 upside down mirrored, 5 transposed, 6 to be turned
// a quarter clockwise, 7 transverse, 8 to be turned a quarter anticlockwise.
Bitmap Orient(const Bitmap& pic, int orientation);

}  // namespace mavu::detail
