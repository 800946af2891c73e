// The real saver's frames: every run draws the same random sequence, so what
// appears on the screen is known exactly.
#include <gtest/gtest.h>

#include "settings/state.h"
#include "e2e/harness.h"
#include "platform/runtime/process_state.h"
#include "platform/runtime/random.h"
#include "saver/frm_mavu.h"
#include "support/headless_screens.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

// A w x h picture of one colour with a pure-white border (transparent when
// masked) and a white dot in the middle.
std::string Picture(int w, int h, Color colour) {
  std::vector<Color> px(static_cast<std::size_t>(w * h), colour);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || (x == w / 2 && y == h / 2))
        px[static_cast<std::size_t>(y * w + x)] = kWhite;
  return test::Bmp24(w, h, px);
}

// The frames a headless saver with the same settings draws: frame k is
// the surface after the k-th frame timer tick.
std::vector<Bitmap> ExpectedFrames(const std::string& folder, int width, int height, int count) {
  ResetProcessState();
  OverrideExecutableFolder(folder);
  std::vector<Bitmap> frames;
  {
    TfrMavu form(ScreenInfo{width, height, false});
    form.FormCreate();
    const HeadlessSurface& window = *test::ShowHeadless(form).front();
    form.FormShow();
    for (int i = 0; i < count; ++i) {
      form.Timer1Timer();
      Bitmap copy;
      copy.SetSize(width, height);
      for (int y = 0; y < height; ++y)
        std::copy_n(window.Screen().Row32(y), width, copy.Row32(y));
      frames.push_back(std::move(copy));
    }
  }
  ResetProcessState();
  return frames;
}

bool SameScreen(const Bitmap& a, const Bitmap& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

bool AllBlack(const Bitmap& b) {
  for (int y = 0; y < b.Height(); y += 3)
    for (int x = 0; x < b.Width(); x += 3)
      if (b.Pixel(x, y) != kBlack) return false;
  return true;
}

// The frames are the same whether they reach the server through shared
// memory or through the socket (a server without MIT-SHM, as over a network).
class FramesE2e : public ::testing::TestWithParam<bool> {};

TEST_P(FramesE2e, FramesAreTheKnownOnes) {
  const bool shared_memory = GetParam();
  Xvfb x("640x480x24", shared_memory ? std::vector<std::string>{}
                                     : std::vector<std::string>{"-extension", "MIT-SHM"});
  test::TempDir dir;
  const std::string exe = InstallMavu(dir.path());
  test::WriteFile(dir.File("red.bmp"), Picture(100, 50, 0xC02020));
  test::WriteFile(dir.File("green.bmp"), Picture(60, 80, 0x20C020));
  test::WriteFile(dir.File("blue.bmp"), Picture(120, 90, 0x2020C0));
  // Picture names are absolute: the current directory is not the test's.
  test::WriteFile(dir.File("mavu32.Ini"),
                  "[WAV]\nAriNasi=0\n"
                  "[BMP1]\nFname=" + dir.File("red.bmp") + "\nMvType=8\nKasa=1\n"
                  "[BMP2]\nFname=" + dir.File("green.bmp") + "\nMvType=2\nSp=1\nKasa=0\n"
                  "[BMP3]\nFname=" + dir.File("blue.bmp") + "\nMvType=9\nKasa=1\n");
  const std::vector<Bitmap> expected = ExpectedFrames(dir.path(), 640, 480, 6);
  ASSERT_FALSE(AllBlack(expected[0]));

  // The stamp (kind 8) is placed by the first two draws of the run.
  LcgRandom lcg;
  const int stamp_x = static_cast<int>(lcg.Int(640)), stamp_y = static_cast<int>(lcg.Int(480));
  EXPECT_EQ(expected[0].Pixel(std::min(stamp_x, 540) + 10, std::min(stamp_y, 430) + 10), 0xC02020u);

  auto p = x.Start({exe, "/s"});
  ASSERT_NE(x.WaitForClass("TfrMavu"), 0u) << p->Output();
  ASSERT_TRUE(WaitUntil([&] { return AllBlack(x.Capture()); }, 3s));
  // Black until the first tick, then the first frame (a slow capture may
  // meet the second one instead). A frame reaches the server in pieces, so a
  // capture may fall between two of them: the screen must settle on it.
  EXPECT_TRUE(WaitUntil([&] {
    const Bitmap screen = x.Capture();
    return SameScreen(screen, expected[0]) || SameScreen(screen, expected[1]);
  }, 5s)) << "the screen shows neither the first nor the second frame";
  // Later frames put only what changed, in pieces: each settles on the known frame.
  EXPECT_TRUE(WaitUntil([&] {
    const Bitmap screen = x.Capture();
    for (std::size_t k = 3; k < expected.size(); ++k)
      if (SameScreen(screen, expected[k])) return true;
    return false;
  }, 6s)) << "the screen never shows the fourth, fifth or sixth frame";
  x.Xdotool({"key", "a"});
  EXPECT_EQ(p->Wait(3s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Presenting, FramesE2e, ::testing::Values(true, false),
    [](const auto& param_info) { return param_info.param ? "SharedMemory" : "Socket"; });

}  // namespace
}  // namespace mavu::e2e
