/*
 * Takes a picture handle through its life: load from a file, convert colours, ask for the size,
 * draw, free. The fixture writes a 3 x 2 24-bit bitmap before each of its tests and compares the
 * count of open handles before and after, so a test that leaves a handle open fails in TearDown.
 * Files that cannot be read and handles never given out must leave that count alone too.
 */
#include "platform/imaging/imgkit.h"

#include <gtest/gtest.h>

#include "platform/raster/palette.h"
#include "platform/runtime/process_state.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using test::RawPixels;

// 3 x 2: white, red, a near white / blue, black, grey.
const std::vector<Color> kPixels = {0xFFFFFF, 0xFF0000, 0xFEFEFE, 0x0000FF, 0x000000, 0x808080};

class ImgKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("pic.bmp");
    test::WriteFile(path_, test::Bmp24(3, 2, kPixels));
    open_before_ = ImgKitOpenHandles();
  }
  void TearDown() override { EXPECT_EQ(ImgKitOpenHandles(), open_before_); }

  test::TempDir dir_;
  std::string path_;
  int open_before_ = 0;
};

TEST_F(ImgKitTest, UnreadableFilesGiveNoHandle) {
  test::WriteFile(dir_.File("text.bmp"), "not a picture");
  test::WriteFile(dir_.File("empty.jpg"), "");
  for (const std::string& name : {dir_.File("missing.bmp"), dir_.File("text.bmp"),
                                  dir_.File("empty.jpg"), dir_.path(), std::string()})
    EXPECT_EQ(ImgKitFileLoad(name.c_str()), 0u) << name;
  EXPECT_EQ(ImgKitFileLoad(nullptr), 0u);
}

TEST_F(ImgKitTest, StepsGiveSizeAndPixels) {
  ImgKitHandle h = ImgKitFileLoad(path_.c_str());
  ASSERT_NE(h, 0u);
  // Conversion gives back the same handle, so there is still just one to free.
  EXPECT_EQ(ImgKitConvertColor(h), h);
  ImgKitInfo info;
  ImgKitImageInfo(h, &info);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);

  Bitmap exact(PixelFormat::k32Bit), eight(PixelFormat::k8Bit), small(PixelFormat::k32Bit);
  eight.SetSize(3, 2);
  small.SetSize(2, 1);
  exact.SetSize(3, 2);
  // The copies first: the exact-size draw takes the pixels over.
  ImgKitDisplayHdc(eight, h, 3, 2);
  // The target is 2 x 1 but the draw asks for 3 x 2: the picture is clipped, not shrunk, which
  // leaves the first two pixels of the top row.
  ImgKitDisplayHdc(small, h, 3, 2);
  ImgKitDisplayHdc(exact, h, 3, 2);
  ImgKitMemFree(h);

  EXPECT_EQ(RawPixels(exact), std::vector<std::uint32_t>(kPixels.begin(), kPixels.end()));
  EXPECT_EQ(RawPixels(small), (std::vector<std::uint32_t>{0xFFFFFF, 0xFF0000}));
  std::vector<std::uint32_t> indices;
  // An 8-bit target holds palette indices, so each expected value is the index nearest to the
  // source colour.
  for (Color c : kPixels) indices.push_back(NearestIndex(c));
  EXPECT_EQ(RawPixels(eight), indices);
  EXPECT_EQ(eight.RawPixel(0, 0), 255u);
  EXPECT_NE(eight.RawPixel(2, 0), 255u);  // near white is not white
}

DecodeResult NoDecoder(const std::string&, Bitmap&, const DecodeLimits&) { return {}; }

TEST(ImgKitState, ResetPutsTheFileDecoderBack) {
  SetImgKitDecoderForTesting(&NoDecoder);
  ResetProcessState();
  EXPECT_NE(SetImgKitDecoderForTesting(nullptr), &NoDecoder);
}

TEST_F(ImgKitTest, UnknownHandlesDoNothing) {
  // Starts at 5 x 5 so that the zeros below prove the call wrote to it.
  ImgKitInfo info{5, 5};
  ImgKitImageInfo(12345, &info);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.height, 0);
  EXPECT_EQ(ImgKitConvertColor(12345), 0u);
  Bitmap b;
  b.SetSize(1, 1);
  ImgKitDisplayHdc(b, 12345, 1, 1);
  EXPECT_EQ(b.RawPixel(0, 0), 0u);
  ImgKitMemFree(0);
  ImgKitMemFree(12345);
}

}  // namespace
}  // namespace mavu
