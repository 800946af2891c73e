/*
 * Checks the way of a sprite from picture file to pixels. LoadPicture decodes a file into a
 * bitmap, MakeMask derives a 1-bit mask from it, and SpriteDrawFor combines both with a position
 * and a scale into one draw. Draw applies that to a bitmap at once, so tests can compare pixels,
 * while the last test goes through DrawSprite and reads the draws back from a Canvas frame.
 * Expected results come from fixed tables or from a slower calculation in the test itself. Random
 * pictures use fixed seeds, so a failure can be repeated.
 */
#include "sprites/nuki_gata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <random>

#include "platform/runtime/process_state.h"
#include "platform/raster/palette.h"
#include "platform/raster/raster.h"
#include "support/brush_copy.h"
#include "support/clean_state.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using test::MakeBitmap;
using test::RandomBitmap;
using test::RawPixels;
constexpr PixelFormat k32 = PixelFormat::k32Bit, k8 = PixelFormat::k8Bit, k1 = PixelFormat::k1Bit;
// Both ways of drawing: opaque (0) and with white transparent (1).
constexpr std::uint8_t kKasaValues[] = {0, 1};

// 3 x 2: white, red, near white / blue, black, grey.
const std::vector<Color> kPixels = {0xFFFFFF, 0xFF0000, 0xFEFEFE, 0x0000FF, 0x000000, 0x808080};

// The sprite drawn onto `target`'s pixels, as a window draws the draw that
// DrawSprite puts on a frame.
int Draw(std::uint8_t kasa, std::int32_t x, std::int32_t y, const Bitmap* mask, const Bitmap* image,
         Bitmap* target, double scale) {
  if (target) ApplyDraw(*target, SpriteDrawFor(kasa, x, y, mask, image, scale));
  return 0;
}

// Gives each test a folder with one valid 3 x 2 picture and two files that cannot be decoded: one
// holds plain text under a picture's extension, the other has no bytes at all.
class LoadPictureTest : public test::CleanState {
 protected:
  void SetUp() override {
    good_ = dir_.File("pic.bmp");
    test::WriteFile(good_, test::Bmp24(3, 2, kPixels));
    test::WriteFile(dir_.File("text.jpg"), "no picture here");
    test::WriteFile(dir_.File("empty.bmp"), "");
  }

  test::TempDir dir_;
  std::string good_;
};

// The picture keeps the image's format, but palette_flag 1 makes it 8 bits a
// pixel: each colour becomes its raw value there (the nearest palette index,
// white or black at 1 bit).
TEST_F(LoadPictureTest, OnlyPaletteFlagOneGivesEightBits) {
  const struct {
    std::uint8_t flag;
    // Flags 2 and 255 must act like 0, so LoadPicture has to compare with exactly 1; a mere test
    // for nonzero would fail these rows.
    PixelFormat before, after;
  } cases[] = {{0, k32, k32}, {1, k32, k8},  {2, k32, k32}, {255, k32, k32},
               {0, k8, k8},   {0, k1, k1},   {1, k1, k8}};
  for (const auto& c : cases) {
    Bitmap image(c.before);
    ASSERT_EQ(LoadPicture(c.flag, good_, &image), 0);
    EXPECT_EQ(image.Format(), c.after);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    for (std::size_t i = 0; i < kPixels.size(); ++i) {
      // Pixels are listed row by row: number 4, black, is at column 4 % 3 = 1, row 4 / 3 = 1.
      const int x = static_cast<int>(i % 3), y = static_cast<int>(i / 3);
      EXPECT_EQ(image.RawPixel(x, y), RawValueOf(c.after, kPixels[i])) << int(c.flag) << " " << i;
    }
    if (c.after == k8) {
      EXPECT_EQ(image.RawPixel(0, 0), 255u);
      EXPECT_NE(image.RawPixel(2, 0), 255u);  // near white is not white
    }
  }
}

TEST_F(LoadPictureTest, UnreadableFileFailsAndItsSpriteDrawsNothing) {
  std::mt19937 rng(3);
  for (const std::string& name : {dir_.File("missing.bmp"), dir_.File("text.jpg"), dir_.File("empty.bmp"),
                                  dir_.path(), std::string()}) {
    Bitmap image, mask;
    // Flag 1 would make a loaded picture 8 bits a pixel. After a failure the image must be 0 x 0
    // and still 32-bit, so the conversion must not happen on that path.
    EXPECT_EQ(LoadPicture(1, name, &image), -1) << name;
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.Format(), k32);
    for (const std::uint8_t kasa : kKasaValues) {
      Bitmap target = RandomBitmap(k32, 8, 8, rng);
      const auto before = RawPixels(target);
      // The mask was never made and is as empty as the image, so neither way of drawing may change
      // a pixel.
      Draw(kasa, 2, 2, &mask, &image, &target, 1.0);
      EXPECT_EQ(RawPixels(target), before);
    }
  }
  EXPECT_EQ(LoadPicture(0, good_, nullptr), -1);
}

// Replaces the decoder for one test: it throws for a path containing "huge" and otherwise decodes
// as usual. The search covers the whole path, so a temporary folder with that word in its name
// would make the good picture fail too.
DecodeResult RunOutOfMemoryOnHuge(const std::string& path, Bitmap& out, const DecodeLimits& limits) {
  if (path.find("huge") != std::string::npos) throw std::bad_alloc();
  return DecodeImageFile(path, out, limits);
}

// A picture too big for memory fails like an unreadable one, and the
// pictures after it still load.
TEST_F(LoadPictureTest, PictureTooBigForMemoryFailsAlone) {
  // The file itself is a small valid picture, so only the thrown bad_alloc can make its loading
  // fail.
  test::WriteFile(dir_.File("huge.bmp"), test::Bmp24(3, 2, kPixels));
  SetPictureDecoderForTesting(&RunOutOfMemoryOnHuge);
  Bitmap first, huge(k32), last;
  EXPECT_EQ(LoadPicture(0, good_, &first), 0);
  EXPECT_EQ(LoadPicture(1, dir_.File("huge.bmp"), &huge), -1);
  EXPECT_EQ(LoadPicture(0, good_, &last), 0);
  EXPECT_EQ(huge.Width(), 0);
  EXPECT_EQ(huge.Height(), 0);
  EXPECT_EQ(huge.Format(), k32);
  EXPECT_EQ(last.Width(), 3);
}

DecodeResult NoDecoder(const std::string&, Bitmap&, const DecodeLimits&) { return {}; }

TEST(PictureDecoder, ResetPutsTheFileDecoderBack) {
  SetPictureDecoderForTesting(&NoDecoder);
  ResetProcessState();
  // Relies on the setter returning the decoder it replaces: had the reset left NoDecoder in place,
  // it would come back here.
  EXPECT_NE(SetPictureDecoderForTesting(nullptr), &NoDecoder);
}

// The mask as the drawing code has always made it: a copy of the picture,
// pure white painted black by a brush copy, then MERGEPAINT of the picture.
Bitmap MaskBySteps(const Bitmap& image) {
  const int w = image.Width(), h = image.Height();
  const Rect r{0, 0, w, h};
  Bitmap mask(image.Format());
  mask.SetSize(w, h);
  StretchBltPlain(mask, {0, 0, w, h}, image, RasterOp::SRCCOPY);
  BrushCopy(mask, r, image, r, kBlack, kWhite);
  // MERGEPAINT combines the inverted source with the destination by OR. Red gives 0x00FFFF |
  // 0xFF0000 = 0xFFFFFF, white in the mask; a white pixel was painted black before, so it gives 0
  // | 0 = 0 and stays black.
  StretchBltPlain(mask, {0, 0, w, h}, image, RasterOp::MERGEPAINT);
  return mask;
}

// Reads colours instead of raw values because the masks compared differ in format: white is 1 in
// the 1-bit mask but 255 or 0xFFFFFF in the one MaskBySteps makes.
std::vector<Color> Colours(const Bitmap& b) {
  std::vector<Color> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
  return out;
}

TEST(MakeMask, EqualsTheStepsOnEveryPixel) {
  std::mt19937 rng(4);
  for (const PixelFormat format : {k32, k8})
    for (const auto& [w, h] : {std::pair{1, 1}, {8, 2}, {9, 3}, {17, 5}, {0, 0}}) {
      Bitmap image = RandomBitmap(format, w, h, rng);
      // Plants a colour one step from white, which random pixels would hardly ever contain; a mask
      // that matched white loosely would differ here.
      if (format == k32 && w > 2) image.SetRawPixel(1, 0, 0xFFFFFE);
      Bitmap mask;
      ASSERT_EQ(MakeMask(&image, &mask), 0);
      EXPECT_EQ(mask.Format(), k1);
      EXPECT_EQ(mask.Width(), w);
      EXPECT_EQ(mask.Height(), h);
      EXPECT_EQ(Colours(mask), Colours(MaskBySteps(image))) << w << "x" << h;
    }
  Bitmap image;
  EXPECT_EQ(MakeMask(&image, nullptr), -1);
}

TEST(MakeMask, OnlyPureWhiteIsTransparent) {
  const Bitmap image = MakeBitmap(k32, 5, 1, {0xFFFFFF, 0xFEFEFE, 0xFFFFFE, 0xFEFFFF, 0});
  Bitmap mask;
  MakeMask(&image, &mask);
  // In the mask 0 lets the surface show and 1 draws the picture. One step away from white in a
  // single channel is enough for a 1.
  EXPECT_EQ(RawPixels(mask), (std::vector<std::uint32_t>{0, 1, 1, 1, 1}));
}

// A sprite's picture and mask, as the preparation leaves them.
struct Sprite {
  Bitmap image, mask;
  // The mask is built from the member, not the parameter, because picture has already been moved
  // from.
  explicit Sprite(Bitmap picture) : image(std::move(picture)) { MakeMask(&image, &mask); }
};

Bitmap Solid(PixelFormat format, int w, int h, Color c) {
  Bitmap b(format);
  b.SetSize(w, h);
  b.FillRect({0, 0, w, h}, c);
  return b;
}

// The area that differs from the black it started as: left, top, right, bottom.
Rect DrawnArea(const Bitmap& t) {
  // Starts inside out, so the first pixel found sets all four sides. Right and bottom are
  // exclusive: a lone pixel at (3, 4) gives 3, 4, 4, 5. Black drawn on the black target goes
  // unnoticed, so pictures measured this way need another colour.
  Rect r{t.Width(), t.Height(), 0, 0};
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x)
      if (t.RawPixel(x, y) != 0)
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  // With nothing drawn the inside-out start is left, and it depends on the target's size;
  // returning Rect{} gives callers one value to compare with.
  return r.Empty() ? Rect{} : r;
}

std::vector<int> Sides(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(DrawSprite, SizeIsTheMasksScaledAndRoundedHalfUp) {
  const struct {
    int w, h;
    double scale;
    // Each side is scaled and rounded by itself: 10 * 0.25 = 2.5 becomes 3, 10 * 0.04 = 0.4
    // becomes 0, and 4 * 1.7 = 6.8 becomes 7. A negative scale gives no size, not a mirrored
    // picture.
    int drawn_w, drawn_h;
  } cases[] = {{10, 10, 1.0, 10, 10}, {10, 10, 0.25, 3, 3}, {10, 10, 0.04, 0, 0},
               {10, 10, 0.05, 1, 1},  {10, 4, 0.25, 3, 1},  {10, 4, 1.7, 17, 7},
               {10, 10, 2.0, 20, 20}, {10, 10, -1.0, 0, 0}};
  for (const std::uint8_t kasa : kKasaValues)
    for (const auto& c : cases) {
      const Sprite s(Solid(k32, c.w, c.h, 0xFF0000));
      Bitmap target = Solid(k32, 40, 40, kBlack);
      EXPECT_EQ(Draw(kasa, 3, 4, &s.mask, &s.image, &target, c.scale), 0);
      // Testing the width is enough, since the rows with no width have no height either.
      const Rect expected = c.drawn_w ? Rect{3, 4, 3 + c.drawn_w, 4 + c.drawn_h} : Rect{};
      EXPECT_EQ(Sides(DrawnArea(target)), Sides(expected))
          << c.w << "x" << c.h << " at " << c.scale;
    }
}

// One row of pixels drawn at 1:1 over a background of one colour.
TEST(DrawSprite, WhatEachPixelBecomes) {
  const Color bg = 0x336699;
  const std::vector<std::uint32_t> pic = {0xFFFFFF, 0xFF0000, 0xFEFEFE, 0xFFFFFE};
  const struct {
    std::uint8_t kasa;
    Color background;
    std::vector<Color> expected;
  } cases[] = {
      {1, bg, {bg, 0xFF0000, 0xFEFEFE, 0xFFFFFE}},      // white lets the surface show
      {1, kBlack, {kBlack, 0xFF0000, 0xFEFEFE, 0xFFFFFE}},  // over black it is black
      {0, bg, {0xFFFFFF, 0xFF0000, 0xFEFEFE, 0xFFFFFE}},
      {2, bg, {0xFFFFFF, 0xFF0000, 0xFEFEFE, 0xFFFFFE}},
      {255, bg, {0xFFFFFF, 0xFF0000, 0xFEFEFE, 0xFFFFFE}},
  };
  for (const PixelFormat format : {k32, k8})
    for (const auto& c : cases) {
      Bitmap picture = MakeBitmap(k32, 4, 1, pic);
      // The conversion comes before the mask is made, so at 8 bits MakeMask judges palette values.
      // Near white must still count as opaque there.
      picture.SetPixelFormat(format);
      const Sprite s(std::move(picture));
      Bitmap target = Solid(format, 4, 1, c.background);
      Draw(c.kasa, 0, 0, &s.mask, &s.image, &target, 1.0);
      std::vector<std::uint32_t> expected;
      for (Color e : c.expected) expected.push_back(RawValueOf(format, e));
      EXPECT_EQ(RawPixels(target), expected) << int(c.kasa) << " " << (format == k8);
    }
}

TEST(DrawSprite, AllWhitePictureMasksEverything) {
  const Sprite s(Solid(k32, 4, 3, kWhite));
  EXPECT_EQ(RawPixels(s.mask), std::vector<std::uint32_t>(12, 0));
  for (const auto& [kasa, expected] : {std::pair{1, Color{0x336699}}, {0, kWhite}}) {
    Bitmap target = Solid(k32, 8, 8, 0x336699);
    // At 1.5 the 4 x 3 picture covers 6 x 5 pixels from (2, 2), since 4.5 rounds up to 5. So (3,
    // 3) lies inside it and (1, 1) outside.
    Draw(static_cast<std::uint8_t>(kasa), 2, 2, &s.mask, &s.image, &target, 1.5);
    EXPECT_EQ(target.Pixel(3, 3), expected);
    EXPECT_EQ(target.Pixel(1, 1), Color{0x336699});
  }
}

TEST(DrawSprite, PictureWithoutWhiteDrawsTheSameMaskedOrNot) {
  std::mt19937 rng(5);
  for (const PixelFormat format : {k32, k8})
    for (const double scale : {1.0, 0.5, 1.7, 3.0}) {
      Bitmap picture = RandomBitmap(format, 7, 5, rng);
      // Replaces each white pixel with raw value 1, which is not white in either format, so the
      // mask has no transparent pixel left.
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
          if (picture.RawPixel(x, y) == RawValueOf(format, kWhite)) picture.SetRawPixel(x, y, 1);
      const Sprite s(std::move(picture));
      Bitmap masked = RandomBitmap(format, 12, 12, rng);
      // Both targets start with the same pixels, so any difference afterwards comes from the way
      // of drawing.
      Bitmap opaque = MakeBitmap(format, 12, 12, RawPixels(masked));
      Draw(1, -2, 3, &s.mask, &s.image, &masked, scale);
      Draw(0, -2, 3, &s.mask, &s.image, &opaque, scale);
      EXPECT_EQ(RawPixels(masked), RawPixels(opaque)) << scale;
    }
}

// Every pixel of the target against what the sprite should leave there,
// with the sprite over each edge, each corner and wholly off each side.
TEST(DrawSprite, ClippedToTheTargetOnEveryEdge) {
  std::mt19937 rng(6);
  const Sprite s(RandomBitmap(k32, 6, 4, rng));
  // The last four places are wholly outside the 10 x 9 target even at scale 1.7, where the sprite
  // is 10 x 7: from -20 it ends at -10, and 10 is already past the right and bottom edges.
  const std::pair<int, int> corners[] = {{3, 3},  {-4, 3}, {7, 3}, {3, -3}, {3, 7},  {-4, -3},
                                         {8, 7},  {-20, 3}, {10, 3}, {3, -20}, {3, 10}};
  for (const std::uint8_t kasa : kKasaValues)
    for (const double scale : {1.0, 1.7})
      for (const auto& [x0, y0] : corners) {
        const int w = static_cast<int>(6 * scale + 0.5), h = static_cast<int>(4 * scale + 0.5);
        Bitmap target = RandomBitmap(k32, 10, 9, rng);
        const Bitmap before = MakeBitmap(k32, 10, 9, RawPixels(target));
        Draw(kasa, x0, y0, &s.mask, &s.image, &target, scale);
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 10; ++x) {
            std::uint32_t expected = before.RawPixel(x, y);
            if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) {
              // The source pixel follows from the offset in the whole sprite, not in its visible
              // part. At scale 1.7 and x0 = -4, target column 0 has offset 4 and shows source
              // column 4 * 6 / 10 = 2; clipping must not shift the picture.
              const int sx = (x - x0) * 6 / w, sy = (y - y0) * 4 / h;
              if (kasa != 1 || s.mask.RawPixel(sx, sy)) expected = s.image.RawPixel(sx, sy);
            }
            ASSERT_EQ(target.RawPixel(x, y), expected)
                << "sprite at " << x0 << "," << y0 << " pixel " << x << "," << y;
          }
      }
}

TEST(DrawSprite, TheMaskAloneDecidesTheRectangle) {
  std::mt19937 rng(8);
  const Bitmap image = RandomBitmap(k32, 5, 5, rng);
  const Bitmap empty_mask(k1);
  // Larger than the 5 x 5 image and unrelated to its colours, so the result shows which of the two
  // sets the size: the image has to be stretched to 8 x 6.
  const Bitmap big_mask = RandomBitmap(k1, 8, 6, rng);
  for (const std::uint8_t kasa : kKasaValues) {
    Bitmap target = RandomBitmap(k32, 12, 12, rng);
    const auto before = RawPixels(target);
    Draw(kasa, 1, 1, &empty_mask, &image, &target, 1.0);
    EXPECT_EQ(RawPixels(target), before);
  }
  Bitmap masked = RandomBitmap(k32, 12, 12, rng);
  Bitmap opaque = MakeBitmap(k32, 12, 12, RawPixels(masked));
  Bitmap two_pass = MakeBitmap(k32, 12, 12, RawPixels(masked));
  Bitmap stretched = MakeBitmap(k32, 12, 12, RawPixels(masked));
  Draw(1, 1, 2, &big_mask, &image, &masked, 1.0);
  Draw(0, 1, 2, &big_mask, &image, &opaque, 1.0);
  // The reference results name the 8 x 6 rectangle outright, once through the mask and once as a
  // plain stretched copy.
  DrawMaskedPlain(two_pass, {1, 2, 8, 6}, big_mask, image);
  StretchBltPlain(stretched, {1, 2, 8, 6}, image, RasterOp::SRCCOPY);
  EXPECT_EQ(RawPixels(masked), RawPixels(two_pass));
  EXPECT_EQ(RawPixels(opaque), RawPixels(stretched));
}

TEST(DrawSprite, ScalesWithoutAMeaningfulSizeDrawNothingOrFill) {
  const double inf = std::numeric_limits<double>::infinity();
  const Sprite none(Bitmap{});
  const Sprite dot(Solid(k32, 1, 1, 0xFF0000));
  for (const double scale : {inf, -inf, std::nan(""), -5.0, 0.0}) {
    Bitmap target = Solid(k32, 4, 4, kBlack);
    Draw(1, 0, 0, &none.mask, &none.image, &target, scale);
    Draw(0, 0, 0, &none.mask, &none.image, &target, scale);
    // Written as a negation so that NaN, which fails every comparison, is included. Positive
    // infinity is left out because it makes the 1 x 1 picture fill the target, as checked below.
    if (!(scale > 0)) Draw(0, 0, 0, &dot.mask, &dot.image, &target, scale);
    EXPECT_TRUE(DrawnArea(target).Empty()) << scale;
  }
  for (const double scale : {1e12, inf}) {
    Bitmap target = Solid(k32, 4, 4, kBlack);
    Draw(0, 1, 2, &dot.mask, &dot.image, &target, scale);
    // However large the scale, the sprite starts at (1, 2) and is cut at the edges of the 4 x 4
    // target; the size must not overflow into an empty or negative one.
    EXPECT_EQ(Sides(DrawnArea(target)), (std::vector<int>{1, 2, 4, 4})) << scale;
  }
  // A draw with a null image is how SpriteDrawFor reports that there is nothing to draw.
  EXPECT_EQ(SpriteDrawFor(1, 0, 0, nullptr, &dot.image, 1.0).image, nullptr);
  EXPECT_EQ(SpriteDrawFor(1, 0, 0, &dot.mask, nullptr, 1.0).image, nullptr);
}

// DrawSprite puts the draw on the frame under way of its target: masked with
// kasa 1, opaque otherwise; none without a target, a mask or an image.
TEST(DrawSprite, PutsItsDrawOnTheFrame) {
  const Sprite dot(Solid(k32, 2, 2, 0xFF0000));
  Canvas canvas;
  canvas.Reset({40, 30}, k32);
  EXPECT_EQ(DrawSprite(1, 3, 4, &dot.mask, &dot.image, &canvas, 2.0), 0);
  EXPECT_EQ(DrawSprite(0, 5, 6, &dot.mask, &dot.image, &canvas, 1.0), 0);
  // A missing mask or target still returns 0, so the result does not tell whether a draw was
  // added; the count of two below does.
  EXPECT_EQ(DrawSprite(1, 0, 0, nullptr, &dot.image, &canvas, 1.0), 0);
  EXPECT_EQ(DrawSprite(1, 0, 0, &dot.mask, &dot.image, nullptr, 1.0), 0);
  const Frame frame = canvas.EndFrame();
  ASSERT_EQ(frame.draws.size(), 2u);
  const SpriteDraw& masked = frame.draws[0];
  EXPECT_EQ(std::vector<std::int64_t>({masked.dest.x, masked.dest.y, masked.dest.w, masked.dest.h}),
            (std::vector<std::int64_t>{3, 4, 4, 4}));
  // The frame keeps pointers to the sprite's bitmaps, not copies, so they must live as long as the
  // frame is used.
  EXPECT_EQ(masked.mask, &dot.mask);
  EXPECT_EQ(masked.image, &dot.image);
  // A null mask marks the draw as opaque, although DrawSprite was given one: with kasa 0 it only
  // supplies the size.
  EXPECT_EQ(frame.draws[1].mask, nullptr);
  EXPECT_EQ(frame.draws[1].dest.x, 5);
}

}  // namespace
}  // namespace mavu
