// Picture loading, the transparency mask and sprite drawing. Plain functions
// that take the sprite's fields; each returns 0 for success and -1 for failure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/imaging/image_decoder.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/canvas.h"
#include "platform/raster/sprite_draw.h"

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

// Draws the sprite on the frame under way of `target` (nothing without one):
// the draw SpriteDrawFor makes. Always returns 0.
int DrawSprite(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
               const Bitmap* image, Canvas* target, double scale);

// The sprite with its top-left corner at (x, y), stretched to
// Trunc(size * scale + 0.5) of the mask's size: with kasa 1 pure white lets
// what lies below show through; otherwise an opaque rectangle. No draw
// (no image) without a mask and an image, or at a size of 0.
SpriteDraw SpriteDrawFor(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
                         const Bitmap* image, double scale);

}  // namespace mavu
