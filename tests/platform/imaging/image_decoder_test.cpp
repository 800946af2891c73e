#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "decoder_test_support.h"
#include "platform/imaging/image_decoder.h"
#include "support/test_support.h"

namespace mavu {
namespace {

// A minimal baseline JPEG header (SOF0) for a picture of w x h, followed by
// nothing that could fill it.
std::string JpegHeaderOnly(int w, int h) {
  std::string s = "\xFF\xD8\xFF\xC0";
  s += std::string{0, 11, 8, char(h >> 8), char(h & 0xFF), char(w >> 8), char(w & 0xFF), 1, 1, 0x11, 0};
  return s + "\xFF\xD9";
}

struct FileCase {
  const char* name;
  std::string content;  // written to a file unless `path` is given
  const char* path = nullptr;
};

// Files that must be refused, with the bitmap left as it was.
TEST(ImageDecoder, RefusesWhatIsNoPicture) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const FileCase cases[] = {
      {"empty file", ""},
      {"text", "hello, world"},
      {"only the BMP magic", "BM"},
      {"only the JPEG start", "\xFF\xD8"},
      {"JPEG without an image", "\xFF\xD8\xFF\xD9"},
      {"JPEG side above 32767", JpegHeaderOnly(40000, 10)},
      {"JPEG of more than 2^28 pixels", JpegHeaderOnly(30000, 30000)},
      {"JPEG header claiming 16000 x 16000 in 25 bytes", JpegHeaderOnly(16000, 16000)},
      {"nonexistent file", "", "no-such-file.bmp"},
      {"folder", "", "."},
      {"FIFO", "", "fifo"},
      {"device", "", "/dev/null"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.File("t");
    if (c.path) path = c.path[0] == '/' ? c.path : dir.File(c.path);
    else test::WriteFile(path, c.content);
    Bitmap pic(PixelFormat::k8Bit);
    pic.SetSize(3, 2);
    const DecodeResult r = DecodeImageFile(path, pic);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(pic.Format(), PixelFormat::k8Bit);
    EXPECT_EQ(pic.Width(), 3);
  }
}

TEST(ImageDecoder, NullDataIsEmpty) {
  Bitmap pic;
  EXPECT_FALSE(DecodeImage(nullptr, 10, pic).ok);
}

// Files that once broke the decoders, or were made to try (the folder's
// README.md says what belongs there): each must be refused with a reason and
// the bitmap left as it was. A missing or empty folder fails, so that the
// replay cannot pass by finding nothing.
TEST(ImageDecoder, ReplaysMalformedFiles) {
  const std::filesystem::path folder = MAVU_TEST_DATA "/malformed";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " is missing";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != "README.md") files.push_back(e.path());
  ASSERT_FALSE(files.empty()) << folder << " holds no file";
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    Bitmap pic(PixelFormat::k8Bit);
    pic.SetSize(3, 2);
    const DecodeResult r = DecodeImageFile(path.string(), pic);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(pic.Format(), PixelFormat::k8Bit);
    EXPECT_EQ(pic.Width(), 3);
    EXPECT_EQ(pic.Height(), 2);
  }
}

}  // namespace
}  // namespace mavu
