// What a picture's decoding holds at its peak, as read from its header: the
// decoder works within exactly that, and refuses a byte less.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/imaging/image_decoder.h"
#include "support/jpeg_writer.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

struct JpegShape {
  int w, h;
  J_COLOR_SPACE space = JCS_YCbCr;  // stored; fed as RGB, grey or CMYK
  bool progressive = false;
  int orientation = 1;  // written as an EXIF block when not 1
};

// An EXIF block (little-endian TIFF) that holds only the orientation.
std::string ExifBlock(int orientation) {
  return std::string("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24) +
         static_cast<char>(orientation) + std::string("\0\0\0\0\0\0", 6);
}

std::string EncodeJpeg(const JpegShape& s) {
  const int channels = s.space == JCS_CMYK ? 4 : s.space == JCS_GRAYSCALE ? 1 : 3;
  test::JpegWriter writer;
  writer.configure = [&s](jpeg_compress_struct& c) {
    jpeg_set_colorspace(&c, s.space);
    if (s.progressive) jpeg_simple_progression(&c);
  };
  writer.started = [&s](jpeg_compress_struct& c) {
    if (s.orientation == 1) return;
    const std::string exif = ExifBlock(s.orientation);
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  };
  const std::size_t samples = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(channels);
  writer.fill_row = [samples](int y, JSAMPLE* row) {
    for (std::size_t i = 0; i < samples; ++i) row[i] = static_cast<JSAMPLE>(i * 5 + static_cast<std::size_t>(y));
  };
  const J_COLOR_SPACE in = channels == 4 ? JCS_CMYK : channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  return test::WriteJpeg(s.w, s.h, in, channels, writer);
}

// An RLE8 bitmap of w x h, every row one run per 255 pixels.
std::string Rle8Bmp(int w, int h) {
  std::string data;
  for (int y = 0; y < h; ++y) {
    for (int left = w; left > 0; left -= 255) data += {static_cast<char>(std::min(left, 255)), 1};
    data += std::string("\0\0", 2);
  }
  data += std::string("\0\1", 2);
  std::string bmp = test::Bmp24(w, h, std::vector<Color>(static_cast<std::size_t>(w) * h));
  bmp.resize(54);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[28] = 8, bmp[29] = 0;                     // bits per pixel
  put32(30, 1);                                 // RLE8
  put32(46, 2);                                 // colours used
  put32(10, 54 + 8);                            // pixel offset
  bmp += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);  // black, white
  put32(2, static_cast<std::uint32_t>(bmp.size() + data.size()));
  return bmp + data;
}

struct Case {
  const char* name;
  std::string file;
  int w, h;                     // of the decoded picture
  std::uint64_t least_decoder;  // bytes the decoder must hold besides file and picture
};

TEST(DecodeLimits, DecodingTakesExactlyItsEstimate) {
  const auto coefficients = [](std::uint64_t blocks) { return blocks * 64 * 2; };
  const Case cases[] = {
      {"sequential 4:2:0", EncodeJpeg({97, 61}), 97, 61, 0},
      {"progressive 4:2:0", EncodeJpeg({97, 61, JCS_YCbCr, true}), 97, 61,
       coefficients(14 * 8 + 2 * 7 * 4)},
      {"progressive, long rows", EncodeJpeg({4000, 16, JCS_YCbCr, true}), 4000, 16,
       coefficients(500 * 2 + 2 * 250)},
      {"progressive grey", EncodeJpeg({300, 200, JCS_GRAYSCALE, true}), 300, 200,
       coefficients(38 * 25)},
      {"progressive CMYK", EncodeJpeg({300, 200, JCS_CMYK, true}), 300, 200,
       coefficients(4 * 38 * 25)},
      {"turned by EXIF", EncodeJpeg({97, 61, JCS_YCbCr, false, 6}), 61, 97, 97 * 61 * 4},
      {"24-bit BMP", test::Bmp24(97, 61, std::vector<Color>(97 * 61, 0x123456)), 97, 61, 0},
      {"RLE8 BMP", Rle8Bmp(600, 40), 600, 40, 0},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("picture");
    test::WriteFile(path, c.file);
    const DecodeEstimate e = EstimateImageFile(path);
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(e.width * e.height, c.w * c.h);
    EXPECT_GE(e.peak_bytes, c.file.size() + std::uint64_t{4} * c.w * c.h + c.least_decoder);
    Bitmap pic, untouched;
    const DecodeResult r = DecodeImageFile(path, pic, DecodeLimits{e.peak_bytes});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(pic.Width(), c.w);
    EXPECT_EQ(pic.Height(), c.h);
    const DecodeResult less = DecodeImageFile(path, untouched, DecodeLimits{e.peak_bytes - 1});
    EXPECT_FALSE(less.ok);
    EXPECT_NE(less.error.find("more memory than it may take"), std::string::npos) << less.error;
    EXPECT_TRUE(untouched.Empty());
  }
}

// A decoding whose cancel flag is on stops and fails, leaving the bitmap as
// it was, in every decoder's main loop (an RLE bitmap's long enough for the
// flag to be looked at); with the flag off the same file decodes.
TEST(DecodeLimits, ACancelledDecodingFailsAndLeavesTheBitmap) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"sequential JPEG", EncodeJpeg({300, 200})},
      {"progressive JPEG", EncodeJpeg({300, 200, JCS_YCbCr, true})},
      {"24-bit BMP", test::Bmp24(97, 61, std::vector<Color>(97 * 61, 0x123456))},
      {"RLE8 BMP", Rle8Bmp(255, 10000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.file.data());
    for (const bool cancelled : {true, false}) {
      const std::atomic<bool> cancel{cancelled};
      Bitmap pic;
      const DecodeResult r = DecodeImage(data, c.file.size(), pic, DecodeLimits{kNoMemoryLimit, &cancel});
      EXPECT_EQ(r.ok, !cancelled) << r.error;
      EXPECT_EQ(r.error, cancelled ? kDecodeCancelled : "");
      EXPECT_EQ(pic.Empty(), cancelled);
    }
  }
}

// A cancelled estimate or file decoding stops reading and counting the file
// and fails with the same reason; without a cancel flag both go through.
TEST(DecodeLimits, ACancelledEstimateOrFileDecodingFails) {
  test::TempDir dir;
  const std::string path = dir.File("picture.jpg");
  test::WriteFile(path, EncodeJpeg({300, 200, JCS_YCbCr, true}));
  const std::atomic<bool> cancel{true};
  const DecodeEstimate e = EstimateImageFile(path, &cancel);
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.error.ends_with(kDecodeCancelled)) << e.error;
  Bitmap pic;
  const DecodeResult r = DecodeImageFile(path, pic, DecodeLimits{kNoMemoryLimit, &cancel});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.ends_with(kDecodeCancelled)) << r.error;
  EXPECT_TRUE(EstimateImageFile(path).ok);
  EXPECT_TRUE(DecodeImageFile(path, pic).ok);
}

// The estimate refuses what decoding refuses, without reading the pixels.
TEST(DecodeLimits, EstimateRefusesWhatDecodingRefuses) {
  test::TempDir dir;
  std::string cut = test::Bmp24(40, 30, std::vector<Color>(40 * 30));
  cut.resize(cut.size() - 200);
  const std::string files[] = {"", "not a picture", cut, EncodeJpeg({97, 61}).substr(0, 100)};
  for (const std::string& file : files) {
    const std::string path = dir.File("picture");
    test::WriteFile(path, file);
    Bitmap pic;
    EXPECT_FALSE(DecodeImageFile(path, pic).ok);
    EXPECT_FALSE(EstimateImageFile(path).ok) << file.size();
  }
  EXPECT_FALSE(EstimateImageFile(dir.File("missing")).ok);
}

}  // namespace
}  // namespace mavu
