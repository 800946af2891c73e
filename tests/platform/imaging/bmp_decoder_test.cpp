/*
 * Checks BMP decoding against two references: pixels worked out by hand, and ImageMagick's reading
 * of files it wrote itself. The first test turns each row of field values into file bytes in
 * memory, decodes them with DecodeImage and expects either the listed pixels or a refusal that
 * leaves the bitmap alone. The second has convert write the variants to a temporary folder and
 * read them back as PPM, then decodes the same BMP files with DecodeImageFile. Both compare
 * through Difference, where an empty string means a match.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "decoder_test_support.h"
#include "platform/imaging/image_decoder.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using test::Difference;

constexpr Color R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;

// Takes ints because a braced 0xFF would be a narrowing error where char is signed. Zeros are
// kept, since the bytes are appended one at a time.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}
// Low byte first, as BMP stores numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped silently, so a 16-bit field needs a value that fits.
void Put16(std::string& s, std::uint32_t v) { s += Bytes({int(v & 0xFF), int(v >> 8 & 0xFF)}); }
void Put32(std::string& s, std::uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A BMP file put together field by field.
struct BmpFields {
  std::uint32_t header = 40;
  std::int32_t w = 1, h = 1;
  int bits = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks{};  // in the header (52 bytes and up) or after a 40-byte one
  std::vector<Color> palette{};
  std::string pixels{};
  std::optional<std::uint32_t> offset{};  // where the pixels are said to start
};

// Builds the info header, masks and palette first, because the file header in front of them holds
// sizes that depend on their length. The values are not checked for sense, which lets the refusal
// cases be built here too.
std::string BuildBmp(const BmpFields& s) {
  std::string info;
  Put32(info, s.header);
  if (s.header == 12) {
    Put16(info, s.w), Put16(info, s.h), Put16(info, 1), Put16(info, s.bits);
  } else {
    Put32(info, s.w), Put32(info, s.h), Put16(info, 1), Put16(info, s.bits);
    Put32(info, s.compression), Put32(info, 0), Put32(info, 0), Put32(info, 0);
    // The colour count tells a reader where a short palette ends, as with the 3 colours of a 4-bit
    // case. The 12-byte header has no such field, so its 8-bit case lists all 256.
    Put32(info, static_cast<std::uint32_t>(s.palette.size())), Put32(info, 0);
    if (s.header >= 52) for (auto m : s.masks) Put32(info, m);
    // Pads the 108 and 124-byte headers with zeros and cuts the 20-byte one down to its declared
    // size. Masks that follow a 40-byte header must be added after this, or the resize would cut
    // them off again.
    info.resize(s.header, '\0');
    if (s.header == 40) for (auto m : s.masks) Put32(info, m);
  }
  for (Color c : s.palette) {
    // A colour 0xRRGGBB is stored as blue, green, red; a fourth byte follows except after a
    // 12-byte header.
    info += Bytes({int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16)});
    if (s.header != 12) info += '\0';
  }
  std::string file = "BM";
  Put32(file, static_cast<std::uint32_t>(14 + info.size() + s.pixels.size()));
  Put32(file, 0);
  Put32(file, s.offset.value_or(static_cast<std::uint32_t>(14 + info.size())));
  return file + info + s.pixels;
}

struct BmpCase {
  const char* name;
  BmpFields fields;
  int w = 0, h = 0;                // 0 x 0: the file must be refused
  std::vector<Color> want{};       // top row first
};

// The list must hold at least w * h colours. Entry i goes to column i % w of row i / w, so with w
// = 2 entry 3 lands at (1, 1).
Bitmap Picture(int w, int h, const std::vector<Color>& pixels) {
  Bitmap pic(PixelFormat::k32Bit);
  pic.SetSize(w, h);
  for (int i = 0; i < w * h; ++i) pic.SetRawPixel(i % w, i / w, pixels[static_cast<std::size_t>(i)]);
  return pic;
}

// This list and the rows below must stay above kCases, which copies them: objects in one source
// file are initialised in the order of their definitions.
const std::vector<Color> kRgbw = {R, G, B, W};
// Bottom row B W, top row R G, each padded to 8 bytes.
const std::string kRgbwRows = Bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0});

// Some values worked out: the 1-bit byte 0xA0 is 1010 0000, so the bottom row takes palette
// entries 1, 0, 1. In 5-5-5 a blue of 17 out of 31 scales to 140, or 0x8C; in 5-6-5 a green of 1
// out of 63 scales to 4. Two 24-bit rows of 2 pixels need 8 + 6 = 14 bytes when the last is
// unpadded, so 14 decode and 13 are refused. 20000 x 10000 is below 2^28 pixels, so the size limit
// alone does not refuse the last row.
const BmpCase kCases[] = {
    {"24 bits, bottom-up", {.w = 2, .h = 2, .pixels = kRgbwRows}, 2, 2, kRgbw},
    {"24 bits, top-down", {.w = 2, .h = -2, .pixels = kRgbwRows.substr(8) + kRgbwRows.substr(0, 8)}, 2, 2, kRgbw},
    {"24 bits, last row unpadded", {.w = 2, .h = 2, .pixels = kRgbwRows.substr(0, 14)}, 2, 2, kRgbw},
    {"1 bit", {.w = 3, .h = 2, .bits = 1, .palette = {0x123456, 0xABCDEF},
               .pixels = Bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0})},
     3, 2, {0x123456, 0xABCDEF, 0x123456, 0xABCDEF, 0x123456, 0xABCDEF}},
    {"4 bits, short palette", {.w = 3, .h = 1, .bits = 4, .palette = {R, G, B}, .pixels = Bytes({0x01, 0x20, 0, 0})},
     3, 1, {R, G, B}},
    {"8 bits, index past the palette is black", {.w = 2, .h = 1, .bits = 8, .palette = {R}, .pixels = Bytes({0, 5, 0, 0})},
     2, 1, {R, K}},
    {"16 bits 5-5-5", {.w = 2, .h = 1, .bits = 16, .pixels = Bytes({0x00, 0x7C, 0x11, 0x00})}, 2, 1, {R, 0x00008C}},
    {"16 bits 5-6-5 masks after a 40-byte header",
     {.w = 3, .h = 1, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
      .pixels = Bytes({0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0, 0})},
     3, 1, {R, G, 0x000400}},
    {"16 bits 5-6-5, 52-byte header",
     {.header = 52, .w = 1, .h = 1, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
      .pixels = Bytes({0x1F, 0x00, 0, 0})},
     1, 1, {B}},
    {"32 bits, alpha ignored", {.w = 1, .h = 1, .bits = 32, .pixels = Bytes({0x33, 0x22, 0x11, 0xFF})}, 1, 1, {0x112233}},
    {"32 bits, masks in another order",
     {.w = 1, .h = 1, .bits = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000},
      .pixels = Bytes({0x11, 0x22, 0x33, 0xAA})},
     1, 1, {0x112233}},
    {"32 bits, 56-byte header with alpha mask",
     {.header = 56, .w = 1, .h = 1, .bits = 32, .compression = 3, .masks = {0xFF000000, 0xFF0000, 0xFF00, 0xFF},
      .pixels = Bytes({0x99, 0x33, 0x22, 0x11})},
     1, 1, {0x112233}},
    {"24 bits, 108-byte header", {.header = 108, .w = 2, .h = 2, .pixels = kRgbwRows}, 2, 2, kRgbw},
    {"24 bits, 124-byte header", {.header = 124, .w = 2, .h = 2, .pixels = kRgbwRows}, 2, 2, kRgbw},
    {"OS/2 header, 8 bits, three-byte palette",
     {.header = 12, .w = 2, .h = 1, .bits = 8, .palette = std::vector<Color>(256, G), .pixels = Bytes({0, 1, 0, 0})},
     2, 1, {G, G}},
    {"OS/2 header, 24 bits", {.header = 12, .w = 2, .h = 2, .pixels = kRgbwRows}, 2, 2, kRgbw},
    // Bottom row: a run of one R, a literal R G B (padded), end of line; then
    // a move to (1, 2), one B, end of bitmap. The middle row is never reached.
    {"RLE8 runs, literal, end of line, move, end",
     {.w = 4, .h = 3, .bits = 8, .compression = 1, .palette = {K, R, G, B},
      .pixels = Bytes({1, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1})},
     4, 3, {K, B, K, K, K, K, K, K, R, R, G, B}},
    {"RLE4 run and odd literal",
     {.w = 4, .h = 2, .bits = 4, .compression = 2, .palette = {K, R, G, B},
      .pixels = Bytes({4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1})},
     4, 2, {B, R, G, K, R, G, R, G}},
    {"RLE8 ends early, rest black",
     {.w = 2, .h = 2, .bits = 8, .compression = 1, .palette = {K, R}, .pixels = Bytes({2, 1})}, 2, 2, {K, K, R, R}},
    {"RLE8 run past the row end is cut",
     {.w = 2, .h = 1, .bits = 8, .compression = 1, .palette = {K, R}, .pixels = Bytes({9, 1, 0, 1})}, 2, 1, {R, R}},
    {"RLE8 top-down", {.w = 1, .h = -2, .bits = 8, .compression = 1, .palette = {K, R},
                       .pixels = Bytes({1, 1, 0, 1})}, 1, 2, {R, K}},
    // Refused files.
    {"unknown header size", {.header = 20, .pixels = Bytes({0, 0, 0, 0})}},
    {"zero width", {.w = 0, .pixels = Bytes({0, 0, 0, 0})}},
    {"zero height", {.h = 0, .pixels = Bytes({0, 0, 0, 0})}},
    {"side above 32767", {.w = 32768, .pixels = Bytes({0, 0, 0, 0})}},
    {"height of -2^31", {.h = INT32_MIN, .pixels = Bytes({0, 0, 0, 0})}},
    {"more than 2^28 pixels", {.w = 32767, .h = 32767, .pixels = Bytes({0, 0, 0, 0})}},
    {"pixels shorter than the header says", {.w = 2, .h = 2, .pixels = kRgbwRows.substr(0, 13)}},
    {"pixel offset past the end", {.pixels = Bytes({0, 0, 0, 0}), .offset = 1000}},
    {"2 bits a pixel", {.bits = 2, .pixels = Bytes({0, 0, 0, 0})}},
    {"RLE8 with 4 bits", {.bits = 4, .compression = 1, .pixels = Bytes({0, 1})}},
    {"embedded JPEG", {.compression = 4, .pixels = Bytes({0, 0, 0, 0})}},
    {"masks cut short", {.w = 1, .h = 1, .bits = 16, .compression = 3, .masks = {0xF800}}},
    {"huge RLE picture from four bytes", {.w = 20000, .h = 10000, .bits = 8, .compression = 1, .pixels = Bytes({0, 0, 0, 1})}},
};

TEST(BmpDecoder, HandBuiltFiles) {
  for (const BmpCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string file = BuildBmp(c.fields);
    Bitmap pic(PixelFormat::k32Bit);
    pic.SetSize(1, 1);
    pic.SetRawPixel(0, 0, 0x123456);
    const DecodeResult r = DecodeImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), pic);
    if (c.w == 0) {
      EXPECT_FALSE(r.ok);
      EXPECT_FALSE(r.error.empty());
      EXPECT_EQ(Difference(pic, Picture(1, 1, {0x123456})), "") << "a refused file changed the bitmap";
    } else {
      // ASSERT leaves the whole test at the first file that fails to decode, so later rows do not
      // run; a pixel mismatch lets the loop go on.
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(Difference(pic, Picture(c.w, c.h, c.want)), "");
    }
  }
}

// Variants written by ImageMagick, held against ImageMagick's own reading of
// the same file. The header size, depth and compression are checked too, so a
// row cannot silently test another variant than it names.
struct ToolCase {
  // Ends with the format prefix, to which the quoted file name is joined without a space.
  const char* args;
  std::uint32_t header;
  int bits;
  std::uint32_t compression;
};

const ToolCase kToolCases[] = {
    {"BMP2:", 12, 24, 0},
    {"-type palette BMP2:", 12, 8, 0},
    {"-colors 16 BMP2:", 12, 4, 0},
    {"-type bilevel BMP2:", 12, 1, 0},
    {"BMP3:", 40, 24, 0},
    {"-type palette -compress None BMP3:", 40, 8, 0},
    {"-type palette BMP3:", 40, 8, 1},
    {"-colors 16 BMP3:", 40, 4, 0},
    {"-type bilevel BMP3:", 40, 1, 0},
    {"-alpha set -define bmp3:alpha=true BMP3:", 40, 32, 0},
    {"BMP:", 124, 24, 0},
    {"-define bmp:subtype=RGB565 BMP:", 124, 16, 3},
    {"-define bmp:subtype=RGB555 BMP:", 124, 16, 3},
    {"-alpha set BMP:", 124, 32, 3},
    {"-type palette BMP:", 124, 8, 1},
};

// Starts from the last byte, so 28 00 00 00 gives 0x28, or 40. The caller must make sure that at +
// n lies within s.
std::uint32_t Le(const std::string& s, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

TEST(BmpDecoder, AgreesWithImageMagick) {
  if (!test::HaveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  test::TempDir dir;
  const std::string src = dir.File("src.ppm");
  // Odd width for row padding, noise for many colours, dark and light areas.
  ASSERT_TRUE(test::Run("convert -size 13x7 gradient:red-blue -attenuate 0.4 +noise Uniform " +
                        test::Quote(src)));
  // Writes every variant, then has one convert run read them all back.
  std::string bmps;
  for (std::size_t i = 0; i < std::size(kToolCases); ++i) {
    const std::string bmp = dir.File("v" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(test::Run("convert " + test::Quote(src) + " " + kToolCases[i].args + test::Quote(bmp)));
    bmps += " " + test::Quote(bmp);
  }
  // With +adjoin each picture gets its own file and %d counts from 0, so ref0.ppm belongs to
  // v0.bmp. The depth of 8 gives the maximum of 255 that ReadPnm insists on.
  ASSERT_TRUE(test::Run("convert" + bmps + " -alpha off -depth 8 +adjoin PPM:" + test::Quote(dir.File("ref%d.ppm"))));
  for (std::size_t i = 0; i < std::size(kToolCases); ++i) {
    const ToolCase& c = kToolCases[i];
    SCOPED_TRACE(c.args);
    const std::string bmp = dir.File("v" + std::to_string(i) + ".bmp");
    const std::string file = test::ReadFile(bmp);
    // The furthest header field read below ends at byte 30 + 4 = 34.
    ASSERT_GT(file.size(), 34u);
    ASSERT_EQ(Le(file, 14, 4), c.header);
    // The depth follows two 16-bit sides and the plane count in a 12-byte header, 14 + 4 + 2 + 2 +
    // 2 = 24, but two 32-bit sides in the others, 14 + 4 + 4 + 4 + 2 = 28.
    ASSERT_EQ(Le(file, c.header == 12 ? 24 : 28, 2), static_cast<std::uint32_t>(c.bits));
    if (c.header != 12) {
      ASSERT_EQ(Le(file, 30, 4), c.compression);
    }
    Bitmap pic;
    const DecodeResult r = DecodeImageFile(bmp, pic);
    ASSERT_TRUE(r.ok) << r.error;
    const auto want = test::ReadPnm(dir.File("ref" + std::to_string(i) + ".ppm"));
    ASSERT_TRUE(want);
    EXPECT_EQ(Difference(pic, *want), "");
  }
}

}  // namespace
}  // namespace mavu
