// A hostile picture does not hold the saver back: a small progressive JPEG
// whose repeated refinement scans would keep the decoder busy for seconds is
// refused, and the picture beside it is drawn.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>

#include "e2e/harness.h"
#include "support/jpeg_writer.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

// A flat grey w x h picture in libjpeg's progression, its last scan (a
// refinement of every block's 63 AC coefficients) sent `repeats` more times.
std::string ScanBomb(int w, int h, int repeats) {
  test::JpegWriter writer;
  writer.configure = [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); };
  const std::string file = test::WriteJpeg(w, h, JCS_GRAYSCALE, 1, writer);
  const std::size_t last = file.rfind("\xFF\xDA"), end = file.size() - 2;
  std::string out = file.substr(0, end);
  for (int i = 0; i < repeats; ++i) out += file.substr(last, end - last);
  return out + "\xFF\xD9";
}

bool Shows(const Bitmap& screen, Color colour) {
  for (int y = 0; y < screen.Height(); y += 2)
    for (int x = 0; x < screen.Width(); x += 2)
      if (screen.Pixel(x, y) == colour) return true;
  return false;
}

// 450 scans (fewer than the 500 allowed) over 4096 x 4096 pixels took the
// decoder several seconds before the saver's window could appear.
TEST(HostilePicturesE2e, ScanBombIsRefusedAndTheNextPictureDrawn) {
  Xvfb x("640x480x24");
  test::TempDir dir;
  const std::string exe = InstallMavu(dir.path());
  test::WriteFile(dir.File("bomb.jpg"), ScanBomb(4096, 4096, 450));
  test::WriteFile(dir.File("red.bmp"), test::Bmp24(100, 50, std::vector<Color>(100 * 50, 0xC02020)));
  test::WriteFile(dir.File("mavu32.Ini"),
                  "[WAV]\nAriNasi=0\n"
                  "[BMP1]\nFname=" + dir.File("bomb.jpg") + "\nMvType=8\nKasa=0\n"
                  "[BMP2]\nFname=" + dir.File("red.bmp") + "\nMvType=8\nKasa=0\n");
  auto p = x.Start({exe, "/s"});
  ASSERT_NE(x.WaitForClass("TfrMavu", 2s), 0u) << p->Output();
  EXPECT_TRUE(WaitUntil([&] { return Shows(x.Capture(), 0xC02020); }, 4s));
  x.Xdotool({"key", "a"});
  EXPECT_EQ(p->Wait(3s), 0);
}

}  // namespace
}  // namespace mavu::e2e
