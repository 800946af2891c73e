// Pieces shared by the picture decoders behind DecodeImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raster/bitmap.h"
#include "platform/imaging/image_decoder.h"

namespace mavu::detail {

// A compressed picture (RLE bitmap, JPEG) may claim at most this many pixels
// per byte of its file. Real files stay far below it (a flat JPEG needs about
// one byte per 256 pixels, an RLE bitmap one per 128), while a few bytes
// claiming a huge picture are refused before anything is allocated.
inline constexpr std::uint64_t kMaxPixelsPerByte = 1024;

inline constexpr char kNeedsTooMuchMemory[] = "the picture needs more memory than it may take";

inline DecodeResult Fail(std::string why) { return DecodeResult{false, std::move(why)}; }

// Empty when a w x h picture is within the limits, else the reason it is not.
std::string CheckPictureSize(std::int64_t w, std::int64_t h);

// The same, and also that `data_size` bytes of compressed data can plausibly
// hold that many pixels.
std::string CheckCompressedSize(std::int64_t w, std::int64_t h, std::size_t data_size);

// Each fills `out` only on success, refuses a picture whose decoding would
// hold more than `limits.memory_bytes` besides `data`, and stops when
// `limits.cancel` turns on. They may throw std::bad_alloc.
DecodeResult DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out,
                       const DecodeLimits& limits);
DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out,
                        const DecodeLimits& limits);

// What decoding the file will hold besides its own bytes, from its start
// (`size` bytes of `file_size`; a JPEG file is given whole and needs no `file_size`).
// A JPEG file's scans are counted until `cancel` turns on. They may throw
// std::bad_alloc.
DecodeEstimate EstimateBmp(const std::uint8_t* data, std::size_t size, std::uint64_t file_size,
                           const std::atomic<bool>* cancel);
DecodeEstimate EstimateJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t file_size,
                            const std::atomic<bool>* cancel);

}  // namespace mavu::detail
