// Pieces shared by the picture decoders behind DecodeImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/image_decoder.h"

namespace mavu::detail {

// A compressed picture (RLE bitmap, JPEG) may claim at most this many pixels
// per byte of its file. Real files stay far below it (a flat JPEG needs about
// one byte per 256 pixels, an RLE bitmap one per 128), while a few bytes
// claiming a huge picture are refused before anything is allocated.
inline constexpr std::uint64_t kMaxPixelsPerByte = 1024;

inline DecodeResult Fail(std::string why) { return DecodeResult{false, std::move(why)}; }

// Empty when a w x h picture is within the limits, else the reason it is not.
std::string CheckPictureSize(std::int64_t w, std::int64_t h);

// The same, and also that `data_size` bytes of compressed data can plausibly
// hold that many pixels.
std::string CheckCompressedSize(std::int64_t w, std::int64_t h, std::size_t data_size);

// Each fills `out` only on success. They may throw std::bad_alloc.
DecodeResult DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out);
DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out);

}  // namespace mavu::detail
