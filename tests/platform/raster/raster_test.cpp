#include "platform/raster/raster.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/raster/palette.h"
#include "platform/raster/raster_tier.h"
#include "support/brush_copy.h"
#include "support/picture_support.h"

namespace mavu {

// Tier names in test output instead of the enum's bytes.
void PrintTo(RasterTier tier, std::ostream* os) { *os << RasterTierName(tier); }

namespace {

using test::MakeBitmap;
using test::RandomBelow;
using test::RandomBitmap;
using test::RawPixels;

constexpr RasterOp kOps[] = {RasterOp::SRCCOPY, RasterOp::SRCPAINT, RasterOp::SRCAND,
                             RasterOp::MERGEPAINT};
constexpr PixelFormat k32 = PixelFormat::k32Bit, k8 = PixelFormat::k8Bit, k1 = PixelFormat::k1Bit;

// Each test of this suite runs once per raster tier, with that tier active,
// so StretchBlt and DrawMasked are the tier's own; the plain tier's are the
// *Plain reference itself. Tiers this machine cannot run are skipped.
class RasterTiers : public ::testing::TestWithParam<RasterTier> {
 protected:
  void SetUp() override {
    if (!CanRunRasterTier(GetParam())) GTEST_SKIP() << "this machine cannot run this tier";
    tier_.emplace(GetParam());
  }

 private:
  std::optional<ScopedRasterTier> tier_;
};
INSTANTIATE_TEST_SUITE_P(
    Raster, RasterTiers, ::testing::ValuesIn(kRasterTiers),
    [](const auto& param_info) { return std::string(RasterTierName(param_info.param)); });

struct OpCase {
  PixelFormat src_format, dst_format;
  RasterOp op;
  std::uint32_t s, d, expected;
};

TEST_P(RasterTiers, EachOperationOnOnePixelOfEachFormat) {
  const OpCase cases[] = {
      {k32, k32, RasterOp::SRCCOPY, 0x123456, 0xF0F0F0, 0x123456},
      {k32, k32, RasterOp::SRCPAINT, 0x123456, 0xF0F0F0, 0xF2F4F6},
      {k32, k32, RasterOp::SRCAND, 0x123456, 0xF0F0F0, 0x103050},
      {k32, k32, RasterOp::MERGEPAINT, 0x123456, 0xF0F0F0, 0xFDFBF9},  // top byte stays 0
      {k32, k32, RasterOp::MERGEPAINT, 0xFFFFFF, 0x000000, 0x000000},
      {k8, k8, RasterOp::SRCCOPY, 0x5A, 0x0F, 0x5A},
      {k8, k8, RasterOp::SRCPAINT, 0x5A, 0x0F, 0x5F},
      {k8, k8, RasterOp::SRCAND, 0x5A, 0x0F, 0x0A},
      {k8, k8, RasterOp::MERGEPAINT, 0x5A, 0x0F, 0xAF},
      {k1, k1, RasterOp::SRCCOPY, 1, 0, 1},
      {k1, k1, RasterOp::SRCPAINT, 0, 1, 1},
      {k1, k1, RasterOp::SRCAND, 1, 0, 0},
      {k1, k1, RasterOp::MERGEPAINT, 0, 0, 1},
      // A mask bit becomes black or white of the target's format.
      {k1, k32, RasterOp::SRCCOPY, 1, 0x123456, 0xFFFFFF},
      {k1, k32, RasterOp::SRCPAINT, 0, 0x123456, 0x123456},
      {k1, k32, RasterOp::SRCAND, 0, 0x123456, 0x000000},
      {k1, k8, RasterOp::SRCCOPY, 1, 0x12, 0xFF},
      {k1, k8, RasterOp::MERGEPAINT, 1, 0x12, 0x12},
      // Other pairs go through colours.
      {k8, k32, RasterOp::SRCCOPY, 255, 0, 0xFFFFFF},
      {k32, k8, RasterOp::SRCCOPY, 0xFFFFFF, 0, 255},
      {k32, k1, RasterOp::SRCCOPY, 0xFFFFFE, 1, 0},
  };
  for (const OpCase& c : cases) {
    const Bitmap src = MakeBitmap(c.src_format, 1, 1, {c.s});
    Bitmap dst = MakeBitmap(c.dst_format, 1, 1, {c.d});
    StretchBlt(dst, {0, 0, 1, 1}, src, c.op);
    EXPECT_EQ(dst.RawPixel(0, 0), c.expected)
        << std::hex << static_cast<std::uint32_t>(c.op) << " s=" << c.s << " d=" << c.d;
  }
}

struct MapCase {
  int src_size, dst_size;
  std::vector<std::uint32_t> expected;  // source index per destination pixel
};

// Whole rows and columns are dropped or repeated: j takes j * src / dst.
TEST_P(RasterTiers, StretchDropsAndRepeatsWholeRowsAndColumns) {
  const MapCase cases[] = {
      {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}}, {4, 2, {0, 2}},           {3, 7, {0, 0, 0, 1, 1, 2, 2}},
      {10, 3, {0, 3, 6}},               {5, 5, {0, 1, 2, 3, 4}},  {1, 3, {0, 0, 0}},
      {7, 1, {0}},
  };
  for (const PixelFormat format : {k32, k8})
    for (const MapCase& c : cases) {
      std::vector<std::uint32_t> ramp;
      for (int i = 0; i < c.src_size; ++i) ramp.push_back(static_cast<std::uint32_t>(i));
      const Bitmap row = MakeBitmap(format, c.src_size, 1, ramp);
      const Bitmap column = MakeBitmap(format, 1, c.src_size, ramp);
      Bitmap wide(format), tall(format);
      wide.SetSize(c.dst_size, 1);
      tall.SetSize(1, c.dst_size);
      StretchBlt(wide, {0, 0, c.dst_size, 1}, row, RasterOp::SRCCOPY);
      StretchBlt(tall, {0, 0, 1, c.dst_size}, column, RasterOp::SRCCOPY);
      EXPECT_EQ(RawPixels(wide), c.expected) << c.src_size << " -> " << c.dst_size;
      EXPECT_EQ(RawPixels(tall), c.expected) << c.src_size << " -> " << c.dst_size;
    }
}

// What a stretch must give: inside the rectangle the op of the mapped source
// pixel, everywhere else the old pixel.
Bitmap Expected(const Bitmap& before, const DestRect& d, const Bitmap& src, RasterOp op) {
  Bitmap out(before.Format());
  out.SetSize(before.Width(), before.Height());
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x) {
      std::uint32_t v = before.RawPixel(x, y);
      if (x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h) {
        const int sx = static_cast<int>((x - d.x) * src.Width() / d.w);
        const int sy = static_cast<int>((y - d.y) * src.Height() / d.h);
        v = ApplyRasterOp(op, src.RawPixel(sx, sy), v, ValueMask(before.Format()));
      }
      out.SetRawPixel(x, y, v);
    }
  return out;
}

// Rectangles over every edge and corner of a 7 x 6 target, around it, and
// wholly off each side; the sizes make both stretched and 1:1 draws.
const DestRect kPlacements[] = {
    {2, 1, 3, 3},   {-2, 1, 4, 3},  {5, 1, 4, 3},   {2, -2, 3, 4},  {2, 4, 3, 4},
    {-2, -2, 4, 4}, {5, 4, 4, 4},   {-3, -3, 14, 12}, {-9, 1, 4, 3}, {7, 1, 4, 3},
    {2, -9, 3, 4},  {2, 6, 3, 4},   {2, 1, 0, 3},   {2, 1, 3, -1},  {-1, -1, 9, 8},
};

TEST_P(RasterTiers, StretchTouchesOnlyTheVisiblePartOfTheRectangle) {
  std::mt19937 rng(7);
  for (const PixelFormat format : {k32, k8})
    for (const RasterOp op : kOps)
      for (const DestRect& d : kPlacements)
        for (const int src_w : {3, 4, 9}) {
          const Bitmap src = RandomBitmap(format, src_w, 4, rng);
          const Bitmap before = RandomBitmap(format, 7, 6, rng);
          Bitmap target = MakeBitmap(format, 7, 6, RawPixels(before));
          StretchBlt(target, d, src, op);
          EXPECT_EQ(RawPixels(target), RawPixels(Expected(before, d, src, op)))
              << d.x << "," << d.y << " " << d.w << "x" << d.h << " from " << src_w;
        }
}

TEST_P(RasterTiers, OversizedRectangleDrawsNothing) {
  const Bitmap src = MakeBitmap(k32, 1, 1, {0x123456});
  Bitmap target(k32);
  target.SetSize(2, 2);
  StretchBlt(target, {0, 0, kMaxStretchSide + 1, 1}, src, RasterOp::SRCCOPY);
  EXPECT_EQ(RawPixels(target), std::vector<std::uint32_t>(4, 0));
  StretchBlt(target, {-kMaxStretchSide + 1, 0, kMaxStretchSide, 2}, src, RasterOp::SRCCOPY);
  EXPECT_EQ(RawPixels(target), (std::vector<std::uint32_t>{0x123456, 0, 0x123456, 0}));
}

struct Formats {
  PixelFormat target, src;
};

// The tier's stretch against the per-pixel code, bit for bit, on random
// pictures, sizes and placements, including every way of being clipped.
TEST_P(RasterTiers, StretchEqualsPlainOnRandomCases) {
  const Formats pairs[] = {{k32, k32}, {k8, k8}, {k32, k1}, {k8, k1}, {k32, k8}, {k8, k32}, {k1, k1}};
  std::mt19937 rng(1);
  for (int n = 0; n < 3000; ++n) {
    const Formats f = pairs[n % std::size(pairs)];
    const Bitmap src = RandomBitmap(f.src, 1 + RandomBelow(rng, 12), 1 + RandomBelow(rng, 12), rng);
    const bool own_size = rng() % 2;
    const DestRect d{int(rng() % 30) - 12, int(rng() % 30) - 12,
                     own_size ? src.Width() : int(rng() % 26), own_size ? src.Height() : int(rng() % 26)};
    const RasterOp op = kOps[rng() % 4];
    Bitmap fast = RandomBitmap(f.target, 1 + RandomBelow(rng, 16), 1 + RandomBelow(rng, 16), rng);
    Bitmap plain = MakeBitmap(f.target, fast.Width(), fast.Height(), RawPixels(fast));
    StretchBlt(fast, d, src, op);
    StretchBltPlain(plain, d, src, op);
    ASSERT_EQ(RawPixels(fast), RawPixels(plain)) << "case " << n;
  }
}

TEST_P(RasterTiers, FusedMaskedDrawEqualsTwoPassesOnRandomCases) {
  std::mt19937 rng(2);
  for (int n = 0; n < 3000; ++n) {
    const PixelFormat format = n % 2 ? k32 : k8;
    // Some wide enough for whole 16-byte blocks of 8-bit pixels.
    const int side = n % 5 == 0 ? 40 : 12;
    const Bitmap mask = RandomBitmap(k1, 1 + RandomBelow(rng, side), 1 + RandomBelow(rng, 12), rng);
    // Mostly the picture's own size; sometimes another, as a careless caller may pass.
    const bool same = rng() % 4 != 0;
    const Bitmap image = RandomBitmap(format, same ? mask.Width() : 1 + RandomBelow(rng, 12),
                                      same ? mask.Height() : 1 + RandomBelow(rng, 12), rng);
    const bool own_size = rng() % 2;
    const DestRect d{int(rng() % 30) - 12, int(rng() % 30) - 12,
                     own_size ? mask.Width() : int(rng() % (side + 14)),
                     own_size ? mask.Height() : int(rng() % 26)};
    Bitmap fused = RandomBitmap(format, 1 + RandomBelow(rng, side + 4), 1 + RandomBelow(rng, 16), rng);
    Bitmap plain = MakeBitmap(format, fused.Width(), fused.Height(), RawPixels(fused));
    DrawMasked(fused, d, mask, image);
    DrawMaskedPlain(plain, d, mask, image);
    ASSERT_EQ(RawPixels(fused), RawPixels(plain)) << "case " << n;
  }
}

// A sprite-like pair: mask runs of random length, the picture pure white
// where the mask is black except now and then (a pair the caller made up),
// and sometimes white where the mask is white. Whole mask bytes of 0x00 and
// 0xFF, and runs starting at every bit, are what the fast path treats apart.
struct BlockyPair {
  Bitmap mask{PixelFormat::k1Bit}, image{PixelFormat::k32Bit};
};
BlockyPair Blocky(int w, int h, int longest_run, int odd_one_in, std::mt19937& rng) {
  BlockyPair p;
  p.mask.SetSize(w, h);
  p.image.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    bool on = rng() % 2;
    for (int x = 0, left = 0; x < w; ++x, --left) {
      if (left <= 0) on = !on, left = 1 + static_cast<int>(rng() % longest_run);
      p.mask.SetRawPixel(x, y, on);
      const bool odd = rng() % odd_one_in == 0;
      p.image.SetRawPixel(x, y, on != odd ? rng() & 0xFFFFFF : 0xFFFFFF);
    }
  }
  return p;
}

TEST_P(RasterTiers, MaskedDrawEqualsTwoPassesOnSpriteLikeCases) {
  std::mt19937 rng(3);
  for (int n = 0; n < 1500; ++n) {
    // Every fourth picture wide, with runs many mask bytes long and few odd pixels.
    const bool wide = n % 4 == 3;
    const BlockyPair p =
        Blocky(1 + RandomBelow(rng, wide ? 400 : 90), 1 + RandomBelow(rng, 8), wide ? 200 : 40,
               wide ? 3000 : 50, rng);
    // Own size, about the zoom's 1.7, and anything from a sliver to 3 times.
    const int kind = n % 3;
    const int w = kind == 0 ? p.mask.Width()
                 : kind == 1 ? p.mask.Width() * 17 / 10 : static_cast<int>(rng() % (3 * p.mask.Width() + 1));
    const DestRect d{int(rng() % 60) - 30, int(rng() % 10) - 4, w,
                     kind == 2 ? int(rng() % 20) : p.mask.Height() * (kind + 1)};
    Bitmap fast = RandomBitmap(k32, 1 + RandomBelow(rng, wide ? 700 : 120), 1 + RandomBelow(rng, 12), rng);
    Bitmap plain = MakeBitmap(k32, fast.Width(), fast.Height(), RawPixels(fast));
    DrawMasked(fast, d, p.mask, p.image);
    DrawMaskedPlain(plain, d, p.mask, p.image);
    ASSERT_EQ(RawPixels(fast), RawPixels(plain)) << "case " << n;
  }
}

// Enlarged pictures draw their opaque runs picture column by picture column
// where no column covers more than two target columns: widths on both sides
// of that limit and of the picture's own, each drawn whole and cut on every
// side (a cut of one column splits a doubled one), against the two passes.
TEST_P(RasterTiers, EnlargedMaskedDrawEqualsTwoPassesAtEveryEdge) {
  std::mt19937 rng(4);
  const BlockyPair p = Blocky(203, 3, 120, 4000, rng);  // long runs, a width not a multiple of 8
  const int widths[] = {120, 203, 204, 300, 345, 405, 406, 407, 420, 700};
  const struct {
    int left, right, top, bottom;  // columns and rows cut off by the target's edges
  } cuts[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {13, 0, 1, 0}, {0, 1, 0, 0}, {0, 13, 0, 2}, {5, 7, 2, 2}};
  for (const int w : widths) {
    for (const auto& cut : cuts) {
      const int h = 7;
      const int x = cut.left ? -cut.left : 3, y = cut.top ? -cut.top : 2;
      const int tw = cut.right ? x + w - cut.right : x + w + 3;
      const int th = cut.bottom ? y + h - cut.bottom : y + h + 2;
      Bitmap fast = RandomBitmap(k32, tw, th, rng);
      Bitmap plain = MakeBitmap(k32, tw, th, RawPixels(fast));
      DrawMasked(fast, {x, y, w, h}, p.mask, p.image);
      DrawMaskedPlain(plain, {x, y, w, h}, p.mask, p.image);
      ASSERT_EQ(RawPixels(fast), RawPixels(plain)) << "width " << w << ", cut " << cut.left << "/"
                                                    << cut.right << "/" << cut.top << "/" << cut.bottom;
    }
  }
}

TEST_P(RasterTiers, MaskedDrawWithAnEmptySourceDoesWhatTheTwoPassesDo) {
  const Bitmap mask = MakeBitmap(k1, 2, 1, {1, 0});
  const Bitmap image = MakeBitmap(k32, 2, 1, {0x123456, 0xFFFFFF});
  const Bitmap empty1(k1), empty32(k32);
  const struct {
    const Bitmap *mask, *image;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {&empty1, &image, {0x000040, 0x404040, 0x404040}},  // the image alone ANDed in
      {&mask, &empty32, {0xFFFFFF, 0x404040, 0x404040}},  // the mask alone ORed in
  };
  for (const auto& c : cases) {
    Bitmap target = MakeBitmap(k32, 3, 1, {0x404040, 0x404040, 0x404040});
    DrawMasked(target, {0, 0, 2, 1}, *c.mask, *c.image);
    EXPECT_EQ(RawPixels(target), c.expected);
  }
}

struct BrushCase {
  Rect dest, source;
  std::vector<std::uint32_t> expected;  // the 3 x 2 target afterwards
};

TEST(Raster, BrushCopyReplacesOneColourAndClips) {
  // Source 2 x 2: white, red / grey, white.
  const Bitmap src = MakeBitmap(k32, 2, 2, {0xFFFFFF, 0xFF0000, 0x808080, 0xFFFFFF});
  const std::uint32_t o = 0x010101, b = 0x0000FF;  // untouched, brush
  const BrushCase cases[] = {
      {{0, 0, 2, 2}, {0, 0, 2, 2}, {b, 0xFF0000, o, 0x808080, b, o}},
      {{1, 0, 3, 2}, {0, 0, 2, 2}, {o, b, 0xFF0000, o, 0x808080, b}},
      {{-1, 1, 1, 3}, {0, 0, 2, 2}, {o, o, o, 0xFF0000, o, o}},   // dest clipped left and bottom
      {{0, 0, 2, 2}, {1, -1, 3, 1}, {o, o, o, 0xFF0000, o, o}},   // source clipped right and top
      {{0, 0, 3, 2}, {0, 1, 2, 2}, {0x808080, b, o, o, o, o}},    // the smaller size counts
      {{5, 0, 7, 2}, {0, 0, 2, 2}, {o, o, o, o, o, o}},
  };
  for (const BrushCase& c : cases) {
    Bitmap target = MakeBitmap(k32, 3, 2, std::vector<std::uint32_t>(6, o));
    BrushCopy(target, c.dest, src, c.source, 0x0000FF, kWhite);
    EXPECT_EQ(RawPixels(target), c.expected) << c.dest.left << "," << c.dest.top;
  }
  // On 8 bits the replaced colour is index 255 alone.
  const Bitmap src8 = MakeBitmap(k8, 3, 1, {255, 254, 7});
  Bitmap target8 = MakeBitmap(k8, 3, 1, {1, 1, 1});
  BrushCopy(target8, {0, 0, 3, 1}, src8, {0, 0, 3, 1}, kBlack, kWhite);
  EXPECT_EQ(RawPixels(target8), (std::vector<std::uint32_t>{0, 254, 7}));
}

TEST(RasterTier, TheBestTierIsActiveAndAnOverrideLastsItsScope) {
  const RasterTier best = BestRasterTier();
  EXPECT_TRUE(CanRunRasterTier(best));
  EXPECT_NE(best, RasterTier::kPlain);
  EXPECT_EQ(ActiveRasterTier(), best);
  {
    const ScopedRasterTier plain(RasterTier::kPlain);
    EXPECT_EQ(ActiveRasterTier(), RasterTier::kPlain);
  }
  EXPECT_EQ(ActiveRasterTier(), best);
  if (!CanRunRasterTier(RasterTier::kX86Simd)) {
    EXPECT_THROW(ScopedRasterTier{RasterTier::kX86Simd}, std::invalid_argument);
    EXPECT_EQ(ActiveRasterTier(), best);
  }
}

}  // namespace
}  // namespace mavu
