// Loading a sprite's picture, building its transparency mask and drawing it.
#include "sprites/nuki_gata.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/raster/palette.h"
#include "platform/raster/raster.h"
#include "platform/raster/sprite_draw.h"
#include "platform/runtime/process_state.h"

namespace mavu {
namespace {

// The file decoder LoadPicture runs; tests put another in its place.
// Pictures are loaded on several threads at once.
std::atomic<PictureDecoder> g_decoder{&DecodeImageFile};
[[maybe_unused]] const bool g_decoder_reset_registered =
    RegisterStateReset([] { SetPictureDecoderForTesting(nullptr); });

// Copies a 32-bit picture into a target of its size in another format: on
// an 8-bit target every colour becomes its nearest device palette index.
void ConvertPixels(const Bitmap& picture, Bitmap& target) {
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint32_t* src = picture.Row32(y);
    if (target.Format() == PixelFormat::k8Bit) {
      std::uint8_t* dst = target.Row(y);
      for (int x = 0; x < picture.Width(); ++x) dst[x] = NearestIndex(src[x]);
      continue;
    }
    for (int x = 0; x < picture.Width(); ++x)
      target.SetRawPixel(x, y, RawValueOf(target.Format(), src[x]));
  }
}

// Decodes the file into `picture`, keeping its format (8 bits with
// palette_flag 1); false when the file gives no picture.
bool DecodeInto(std::uint8_t palette_flag, const std::string& fname, Bitmap& picture,
                const DecodeLimits& limits) {
  Bitmap decoded;
  if (!g_decoder.load()(fname, decoded, limits).ok) return false;
  // Decoders hand back 32-bit pictures; anything else is not one we can show.
  if (decoded.Format() != PixelFormat::k32Bit) return false;
  if (palette_flag == 1) picture.SetPixelFormat(PixelFormat::k8Bit);
  // A 32-bit bitmap takes the decoded pixels whole, so a large photo is not
  // held twice.
  if (picture.Format() == PixelFormat::k32Bit) {
    picture = std::move(decoded);
    return true;
  }
  picture.SetSize(decoded.Width(), decoded.Height());
  ConvertPixels(decoded, picture);
  return true;
}

// Mask bits of eight 32-bit pixels, first pixel in the top bit: 1 (white)
// for every pixel that is not pure white. Four lanes at a time.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
std::uint8_t OpaqueBits(const std::uint32_t* p) {
  constexpr Lanes white = {kWhite, kWhite, kWhite, kWhite};
  constexpr Lanes high = {0x80, 0x40, 0x20, 0x10}, low = {0x08, 0x04, 0x02, 0x01};
  Lanes a, b;
  std::memcpy(&a, p, 16);
  std::memcpy(&b, p + 4, 16);
  const Lanes bits = (reinterpret_cast<Lanes>((a & white) != white) & high) |
                     (reinterpret_cast<Lanes>((b & white) != white) & low);
  return static_cast<std::uint8_t>(bits[0] | bits[1] | bits[2] | bits[3]);
}

void BuildMaskRow32(const std::uint32_t* src, int width, std::uint8_t* bits) {
  int x = 0;
  for (; x + 8 <= width; x += 8) bits[x >> 3] = OpaqueBits(src + x);
  for (; x < width; ++x)
    if ((src[x] & 0xFFFFFF) != kWhite) bits[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
}

// The same in one pass over any format: white where the pixel is not the
// format's white value (index 255 on an 8-bit picture, bit 1 on a 1-bit one).
void BuildMask(const Bitmap& image, Bitmap& mask) {
  mask.SetSize(image.Width(), image.Height());
  const std::uint32_t white = RawValueOf(image.Format(), kWhite);
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* bits = mask.Row(y);
    if (image.Format() == PixelFormat::k32Bit) {
      BuildMaskRow32(image.Row32(y), image.Width(), bits);
      continue;
    }
    const std::uint8_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t v = image.Format() == PixelFormat::k8Bit ? row[x] : image.RawPixel(x, y);
      if (v != white) bits[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
  }
}

// Trunc(side * scale + 0.5), kept within what the stretch can draw; a NaN
// (a 0-pixel side at an infinite scale) or a negative result draws nothing.
std::int64_t ScaledSide(int side, double scale) {
  const double v = side * scale + 0.5;
  if (!(v >= 1.0)) return 0;
  if (v >= static_cast<double>(kMaxStretchSide)) return kMaxStretchSide;
  return static_cast<std::int64_t>(v);
}

}  // namespace

PictureDecoder SetPictureDecoderForTesting(PictureDecoder decoder) {
  return g_decoder.exchange(decoder ? decoder : &DecodeImageFile);
}

int LoadPicture(std::uint8_t palette_flag, const std::string& fname, Bitmap* image,
                const DecodeLimits& limits) {
  if (!image) return -1;
  // The picture is built aside and moved in at the end, so an error part-way
  // (a picture too big for memory) leaves the image as it was and fails this
  // picture alone, like an unreadable file.
  try {
    Bitmap picture(image->Format());
    if (!DecodeInto(palette_flag, fname, picture, limits)) return -1;
    *image = std::move(picture);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

int MakeMask(const Bitmap* image, Bitmap* mask) {
  if (!mask || !image) return -1;
  // Kept at 1 bit a pixel: a mask is only ever black or white.
  try {
    Bitmap built(PixelFormat::k1Bit);
    BuildMask(*image, built);
    *mask = std::move(built);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

SpriteDraw SpriteDrawFor(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
                         const Bitmap* image, double scale) {
  if (!mask || !image) return {};
  const DestRect dest{x, y, ScaledSide(mask->Width(), scale), ScaledSide(mask->Height(), scale)};
  if (dest.w == 0 || dest.h == 0) return {};
  return {dest, kasa == 1 ? mask : nullptr, image};
}

int DrawSprite(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask,
               const Bitmap* image, Canvas* target, double scale) {
  if (target) target->Draw(SpriteDrawFor(kasa, x, y, mask, image, scale));
  return 0;
}

}  // namespace mavu
