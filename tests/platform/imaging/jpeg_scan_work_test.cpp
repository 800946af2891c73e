// The work bound on a JPEG file's scans: real progressions pass, repeated
// refinement scans are refused before they are decoded.
#include "platform/imaging/jpeg_scan_work.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/imaging/image_decoder.h"
#include "support/jpeg_writer.h"

namespace mavu::detail {
namespace {

using Script = std::vector<jpeg_scan_info>;

// A w x h picture of noise and gradients (or flat grey), grey or 4:2:0
// colour, sequential without a script, else written with the script's scans.
std::string Encode(int w, int h, bool colour, const Script* script, bool flat = false) {
  test::JpegWriter writer;
  writer.configure = [script](jpeg_compress_struct& c) {
    if (script) c.scan_info = script->data(), c.num_scans = static_cast<int>(script->size());
  };
  const std::size_t samples = static_cast<std::size_t>(w) * (colour ? 3 : 1);
  writer.fill_row = [flat, samples, seed = 1u](int y, JSAMPLE* row) mutable {
    for (std::size_t i = 0; i < samples; ++i) {
      seed = seed * 1103515245 + 12345;
      row[i] = flat ? 128 : static_cast<JSAMPLE>(i * 7 + static_cast<std::size_t>(y) * 3 + (seed >> 27));
    }
  };
  return test::WriteJpeg(w, h, colour ? JCS_RGB : JCS_GRAYSCALE, colour ? 3 : 1, writer);
}

// libjpeg's own progression (what cjpeg -progressive writes).
Script SimpleProgression(bool colour) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  c.input_components = colour ? 3 : 1;
  c.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  Script s(c.scan_info, c.scan_info + c.num_scans);
  jpeg_destroy_compress(&c);
  return s;
}

// The deepest progression libjpeg writes for 8-bit grey: DC and AC each
// first sent from bit 10, then refined one bit at a time.
Script DeepestProgression() {
  Script s;
  s.push_back({1, {0}, 0, 0, 0, 10});
  s.push_back({1, {0}, 1, 63, 0, 10});
  for (int al = 9; al >= 0; --al) {
    s.push_back({1, {0}, 0, 0, al + 1, al});
    s.push_back({1, {0}, 1, 63, al + 1, al});
  }
  return s;
}

// The file with its last scan (header and data) sent `times` more times.
std::string RepeatLastScan(const std::string& file, int times) {
  const std::size_t last = file.rfind("\xFF\xDA");
  const std::size_t end = file.size() - 2;  // the end-of-image marker
  std::string out = file.substr(0, end);
  for (int i = 0; i < times; ++i) out += file.substr(last, end - last);
  return out + "\xFF\xD9";
}

double Factor(const std::string& file) {
  const ScanWork w = CountScanWork(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  return static_cast<double>(w.scans) / static_cast<double>(w.baseline);
}

DecodeResult Decode(const std::string& file) {
  Bitmap pic;
  return DecodeImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), pic);
}

TEST(JpegScanWork, CountsEachScansBandOverItsBlocks) {
  const Script grey = SimpleProgression(false), colour = SimpleProgression(true);
  const Script deepest = DeepestProgression();
  struct Case {
    const char* name;
    std::string file;
    double factor;
  } cases[] = {
      {"sequential grey", Encode(75, 41, false, nullptr), 1.0},
      {"sequential colour", Encode(75, 41, true, nullptr), 1.0},
      // Y: 1 + 5 + 58 + 63 + 1 + 63 coefficients a block, of 64.
      {"progressive grey", Encode(75, 41, false, &grey), 191.0 / 64},
      // 4:2:0 colour: luma's 40 blocks as above, each chroma's 10 blocks 128 of 64.
      {"progressive colour", Encode(75, 41, true, &colour), (40 * 191.0 + 2 * 10 * 128) / (60 * 64)},
      {"every bit refined", Encode(75, 41, false, &deepest), 11.0},
      {"last scan sent twenty more times", RepeatLastScan(Encode(75, 41, false, &grey), 20),
       (191.0 + 20 * 63) / 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Factor(c.file), c.factor, 1e-9);
    const DecodeResult r = Decode(c.file);
    EXPECT_EQ(r.ok, c.factor <= kMaxScanWorkFactor) << r.error;
  }
}

// A small file of 400 repeated refinements of a 2048 x 2048 picture (fewer
// than the 500 scans allowed), which would take seconds to decode, is refused
// for its work.
TEST(JpegScanWork, RepeatedRefinementsAreRefused) {
  const Script grey = SimpleProgression(false);
  const std::string bomb = RepeatLastScan(Encode(2048, 2048, false, &grey, true), 400);
  ASSERT_LT(bomb.size(), 100000u);
  const DecodeResult r = Decode(bomb);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("scans would take far longer"), std::string::npos) << r.error;
}

// Entropy-coded data that looks like markers (stuffed 0xFF 0x00, restart
// markers, fill bytes) does not count as scans; the end-of-image marker ends
// the count.
TEST(JpegScanWork, SkipsWhatIsNoMarker) {
  const std::string sof = std::string("\xFF\xC2\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13);
  const std::string sos = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x10", 10);
  const std::string data = std::string("\x12\xFF\x00\x34\xFF\xD3\x56\xFF\xFF\x00", 10);
  std::string file = "\xFF\xD8";
  for (const std::string* part : {&sof, &sos, &data, &sos, &data}) file += *part;
  file.append("\xFF\xD9").append(sos);
  const ScanWork w = CountScanWork(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  EXPECT_EQ(w.baseline, 4u * 64);
  EXPECT_EQ(w.scans, 2u * 4 * 63);
  EXPECT_EQ(w.entropy_bytes, 2u * data.size());
}

// The file with `side` x `side` written into its frame header and `comments`
// comment segments of 65533 bytes put before its first scan.
std::string Inflated(std::string file, int side, int comments) {
  const std::size_t sof = file.find("\xFF\xC0");
  for (std::size_t at : {sof + 5, sof + 7}) {
    file[at] = static_cast<char>(side >> 8);
    file[at + 1] = static_cast<char>(side & 0xFF);
  }
  const std::string comment = "\xFF\xFE\xFF\xFF" + std::string(65533, 'x');
  std::string padding;
  for (int i = 0; i < comments; ++i) padding += comment;
  return file.insert(file.find("\xFF\xDA"), padding);
}

// A picture's size is held against its entropy-coded data alone: a few
// kilobytes of picture data declaring 16384 x 16384 are refused however many
// comment bytes pad the file, while real pictures, flat ones included, pass.
TEST(JpegScanWork, PictureSizeIsHeldAgainstThePictureDataAlone) {
  const Script grey = SimpleProgression(false);
  struct Case {
    const char* name;
    std::string file;
    bool ok;
  } cases[] = {
      {"real picture", Encode(256, 256, true, nullptr), true},
      {"flat sequential picture", Encode(2048, 2048, false, nullptr, true), true},
      {"flat progressive picture", Encode(2048, 2048, false, &grey, true), true},
      {"16384 x 16384 declared, unpadded", Inflated(Encode(256, 256, true, nullptr), 16384, 0),
       false},
      {"16384 x 16384 declared, 320 kB of comments",
       Inflated(Encode(256, 256, true, nullptr), 16384, 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult r = Decode(c.file);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (!c.ok) {
      EXPECT_NE(r.error.find("too little picture data"), std::string::npos) << r.error;
    }
  }
}

}  // namespace
}  // namespace mavu::detail
