#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decoder_test_support.h"
#include "platform/imaging/image_decoder.h"
#include "support/jpeg_writer.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using test::Difference;

struct JpegOptions {
  J_COLOR_SPACE space = JCS_YCbCr;  // the colour space stored in the file
  int h_samp = 2, v_samp = 2;       // of the first component
  bool progressive = false;
  int restart_rows = 0;
  int quality = 90;
};

// A picture with edges, gradients and noise, so every coding path has work.
std::vector<std::uint8_t> TestPixels(int w, int h, int channels) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * channels);
  unsigned seed = 1;
  for (std::size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    const int x = static_cast<int>(i / channels) % w, y = static_cast<int>(i / channels) / w;
    const int c = static_cast<int>(i % channels);
    px[i] = static_cast<std::uint8_t>((x * 255 / w) * (c + 1) / 2 + (y < h / 2 ? 40 : 0) + (seed >> 28));
  }
  return px;
}

// Encodes packed pixels of `in` (RGB, grey, CMYK or BGRX) as stored by `o`.
std::string Encode(int w, int h, J_COLOR_SPACE in, int channels, const std::uint8_t* px,
                   const JpegOptions& o) {
  test::JpegWriter writer;
  writer.configure = [&o](jpeg_compress_struct& c) {
    jpeg_set_colorspace(&c, o.space);
    jpeg_set_quality(&c, o.quality, TRUE);
    c.comp_info[0].h_samp_factor = o.h_samp;
    c.comp_info[0].v_samp_factor = o.v_samp;
    c.restart_in_rows = o.restart_rows;
    if (o.progressive) jpeg_simple_progression(&c);
  };
  const std::size_t stride = static_cast<std::size_t>(w) * static_cast<std::size_t>(channels);
  writer.fill_row = [px, stride](int y, JSAMPLE* row) {
    std::memcpy(row, px + static_cast<std::size_t>(y) * stride, stride);
  };
  return test::WriteJpeg(w, h, in, channels, writer);
}

std::string EncodeJpeg(int w, int h, const JpegOptions& o) {
  const bool four = o.space == JCS_CMYK || o.space == JCS_YCCK;
  const int channels = four ? 4 : o.space == JCS_GRAYSCALE ? 1 : 3;
  const J_COLOR_SPACE in = four ? JCS_CMYK : o.space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
  return Encode(w, h, in, channels, TestPixels(w, h, channels).data(), o);
}

DecodeResult Decode(const std::string& file, Bitmap& pic) {
  return DecodeImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), pic);
}

struct DjpegCase {
  const char* name;
  JpegOptions options;
  std::size_t keep = 0;  // if not 0, the file is cut to this many bytes
};

const DjpegCase kDjpegCases[] = {
    {"baseline 4:2:0", {}},
    {"baseline 4:2:2", {.v_samp = 1}},
    {"baseline 4:4:4", {.h_samp = 1, .v_samp = 1}},
    {"progressive 4:2:0", {.progressive = true}},
    {"grey", {.space = JCS_GRAYSCALE, .h_samp = 1, .v_samp = 1}},
    {"restart markers", {.restart_rows = 1}},
    {"stored as RGB", {.space = JCS_RGB, .h_samp = 1, .v_samp = 1}},
    {"CMYK", {.space = JCS_CMYK, .h_samp = 1, .v_samp = 1}},
    {"YCCK", {.space = JCS_YCCK}},
    {"cut in the middle of the data", {}, 1500},
    {"progressive cut after the first scans", {.progressive = true}, 1500},
};

// Our decoding equals djpeg's of the same file (same library, same default
// methods), including the partial picture of a cut file.
TEST(JpegDecoder, EqualsDjpeg) {
  if (!test::HaveTool("djpeg")) GTEST_SKIP() << "djpeg is not installed";
  test::TempDir dir;
  for (const DjpegCase& c : kDjpegCases) {
    SCOPED_TRACE(c.name);
    std::string file = EncodeJpeg(61, 45, c.options);
    if (c.keep) {
      ASSERT_LT(c.keep, file.size());
      file.resize(c.keep);
    }
    const std::string jpg = dir.File("t.jpg"), ref = dir.File("t.pnm");
    test::WriteFile(jpg, file);
    ASSERT_TRUE(test::Run("djpeg -ppm -outfile " + test::Quote(ref) + " " + test::Quote(jpg) + " 2>/dev/null; [ $? -le 2 ]"));  // 2: warnings
    const auto want = test::ReadPnm(ref);
    ASSERT_TRUE(want);
    Bitmap pic;
    const DecodeResult r = DecodeImageFile(jpg, pic);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Difference(pic, *want), "");
  }
}

// An APP1 EXIF block with only the orientation tag, in either byte order.
std::string ExifSegment(int orientation, bool big_endian) {
  auto u16 = [big_endian](int v) {
    return big_endian ? std::string{char(v >> 8), char(v & 0xFF)} : std::string{char(v & 0xFF), char(v >> 8)};
  };
  auto u32 = [&](int v) { return big_endian ? u16(0) + u16(v) : u16(v) + u16(0); };
  std::string tiff = (big_endian ? "MM" : "II") + u16(42) + u32(8) + u16(1) +
                     u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  return std::string("\xFF\xE1") + char((payload.size() + 2) >> 8) + char((payload.size() + 2) & 0xFF) + payload;
}

std::string WithSegment(const std::string& jpeg, const std::string& segment) {
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// Quadrants of flat colour, so that corners survive the lossy coding.
std::string QuadrantJpeg() {
  const Color quad[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};  // TL TR BL BR
  Bitmap src(PixelFormat::k32Bit);
  src.SetSize(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) src.SetRawPixel(x, y, quad[(y >= 8) * 2 + (x >= 16)]);
  return Encode(32, 16, JCS_EXT_BGRX, 4, src.Bits(), {.h_samp = 1, .v_samp = 1, .quality = 100});
}

struct OrientationCase {
  int orientation;
  int w, h;
  const char* corners;  // colours at top-left, top-right, bottom-left, bottom-right
};

const OrientationCase kOrientations[] = {
    {1, 32, 16, "RGBW"}, {2, 32, 16, "GRWB"}, {3, 32, 16, "WBGR"}, {4, 32, 16, "BWRG"},
    {5, 16, 32, "RBGW"}, {6, 16, 32, "BRWG"}, {7, 16, 32, "WGBR"}, {8, 16, 32, "GWRB"},
    {0, 32, 16, "RGBW"}, {9, 32, 16, "RGBW"},  // out of range: as stored
};

char Nearest(Color c) {
  const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  if (r > 200 && g > 200 && b > 200) return 'W';
  if (r > 200 && g < 60 && b < 60) return 'R';
  if (g > 200 && r < 60 && b < 60) return 'G';
  if (b > 200 && r < 60 && g < 60) return 'B';
  return '?';
}

TEST(JpegDecoder, ExifOrientationTurnsThePictureUpright) {
  const std::string plain = QuadrantJpeg();
  for (const bool big_endian : {false, true})
    for (const OrientationCase& c : kOrientations) {
      SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (big_endian ? " MM" : " II"));
      Bitmap pic;
      const DecodeResult r = Decode(WithSegment(plain, ExifSegment(c.orientation, big_endian)), pic);
      ASSERT_TRUE(r.ok) << r.error;
      ASSERT_EQ(pic.Width(), c.w);
      ASSERT_EQ(pic.Height(), c.h);
      const std::string corners = {Nearest(pic.RawPixel(1, 1)), Nearest(pic.RawPixel(c.w - 2, 1)),
                                   Nearest(pic.RawPixel(1, c.h - 2)), Nearest(pic.RawPixel(c.w - 2, c.h - 2))};
      EXPECT_EQ(corners, c.corners);
    }
}

// Damaged EXIF blocks are ignored: the picture decodes as stored.
TEST(JpegDecoder, BadExifIsIgnored) {
  const std::string plain = QuadrantJpeg();
  Bitmap want;
  ASSERT_TRUE(Decode(plain, want).ok);
  const std::string good = ExifSegment(6, false);
  const std::string bad[] = {
      good.substr(0, 4) + std::string("Exif\0\0II", 8),          // cut TIFF header
      good.substr(0, 10) + "XX" + good.substr(12),               // unknown byte order
      good.substr(0, 14) + "\xF0\xFF\xFF\x7F" + good.substr(18),  // IFD offset far outside
      good.substr(0, 26),                                        // entry cut short
      good.substr(0, 22) + "\x04" + good.substr(23),              // orientation not a SHORT
  };
  for (const std::string& seg : bad) {
    // Keep the segment length right for whatever was cut or replaced.
    std::string s = seg;
    s[2] = char((s.size() - 2) >> 8), s[3] = char((s.size() - 2) & 0xFF);
    Bitmap pic;
    const DecodeResult r = Decode(WithSegment(plain, s), pic);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Difference(pic, want), "");
  }
}

}  // namespace
}  // namespace mavu
