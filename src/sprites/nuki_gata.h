// Picture loading, the transparency mask and sprite drawing. Plain functions
// that take the sprite's fields; each returns 0 for success and -1 for failure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/raster/bitmap.h"
#include "platform/imaging/image_decoder.h"

namespace mavu {

// Decodes the picture file `fname` into `image`. With palette_flag 1 the
// picture is held at 8 bits a pixel in the device palette. Returns -1 (image
// untouched) when image is null, the file cannot be read as a picture, its
// decoding needs more than `limits` allow, or there is not memory enough for it.
int LoadPicture(std::uint8_t palette_flag, const std::string& fname, Bitmap* image,
                const DecodeLimits& limits = {});

// For tests: a replacement for the file decoder that LoadPicture runs
// (nullptr restores DecodeImageFile). Returns the previous decoder.
using PictureDecoder = DecodeResult (*)(const std::string& path, Bitmap& out,
                                        const DecodeLimits& limits);
PictureDecoder SetPictureDecoderForTesting(PictureDecoder decoder);

// Builds `mask` from `image`: black where the picture is pure white, white
// everywhere else, at 1 bit a pixel. Returns -1 (mask untouched) when either
// is null or there is not memory enough for the mask.
int MakeMask(const Bitmap* image, Bitmap* mask);

// Draws the sprite with its top-left corner at (x, y), stretched to
// Trunc(size * scale + 0.5) of the mask's size, clipped to `target`. With
// kasa 1 pure white lets the surface show through; otherwise it draws an
// opaque rectangle. A target with a damage log has the draw noted there; a
// target without pixels of its own only has it noted. Always returns 0.
int DrawSprite(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
               const Bitmap* image, Bitmap* target, double scale);

}  // namespace mavu
