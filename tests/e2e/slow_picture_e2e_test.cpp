// A picture that takes seconds to decode: the saver's window is up and
// black long before it is ready, a key meanwhile ends the saver at once,
// and left alone the saver shows the picture once it is decoded.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "e2e/harness.h"
#include "support/jpeg_writer.h"
#include "support/test_support.h"

namespace mavu::e2e {
namespace {

using Clock = std::chrono::steady_clock;

#ifdef MAVU_SANITIZED
// LeakSanitizer's check at exit scans the whole heap: that time is the
// sanitizer's, so the saver whose end is timed runs without it.
const std::map<std::string, std::string> kTimedEnv{{"ASAN_OPTIONS", "detect_leaks=0"}};
#else
const std::map<std::string, std::string> kTimedEnv;
#endif

// Generous bounds for a busy machine; on a quiet one the window is black
// within a few hundred milliseconds and the end follows a key at once.
constexpr auto kBlackBudget = 2s;

// Noise at high quality, progressive: several seconds of decoding.
std::string SlowJpeg(int w, int h) {
  test::JpegWriter writer;
  writer.configure = [](jpeg_compress_struct& c) {
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_simple_progression(&c);
  };
  std::uint32_t seed = 12345;
  writer.fill_row = [&seed, w](int, JSAMPLE* row) {
    for (int i = 0; i < 3 * w; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<JSAMPLE>(seed >> 24);
    }
  };
  return test::WriteJpeg(w, h, JCS_RGB, 3, writer);
}

// Some pixel is neither the saver's black nor the desktop's white: the
// picture (noise) is on the screen.
bool ShowsThePicture(const Bitmap& b) {
  for (int y = 0; y < b.Height(); y += 4)
    for (int x = 0; x < b.Width(); x += 4)
      if (b.Pixel(x, y) != kBlack && b.Pixel(x, y) != kWhite) return true;
  return false;
}

bool AllBlack(const Bitmap& b) {
  for (int y = 0; y < b.Height(); y += 4)
    for (int x = 0; x < b.Width(); x += 4)
      if (b.Pixel(x, y) != kBlack) return false;
  return true;
}

long Ms(Clock::duration d) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

class SlowPictureE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // A white desktop, so that black on it is the saver's.
    Display* d = x.display();
    XSetWindowBackground(d, DefaultRootWindow(d), WhitePixel(d, DefaultScreen(d)));
    XClearWindow(d, DefaultRootWindow(d));
    XSync(d, False);
    test::WriteFile(dir.File("slow.jpg"), SlowJpeg(6144, 4096));
    test::WriteFile(dir.File("mavu32.Ini"), "[WAV]\nAriNasi=0\n[BMP1]\nFname=" + dir.File("slow.jpg") +
                                                "\nMvType=8\nKasa=0\n");
  }

  Xvfb x{"640x480x24"};
  test::TempDir dir;
  std::string exe = InstallMavu(dir.path());
};

TEST_F(SlowPictureE2e, BlackAtOnceAKeyEndsItWhileDecodingAndThePictureComesWhenReady) {
  // Left alone, the picture comes: its decoding takes this long.
  const auto start = Clock::now();
  auto shown = x.Start({exe, "/s"});
  ASSERT_TRUE(WaitUntil([&] { return ShowsThePicture(x.Capture()); }, 60s))
      << shown->Output();
  const auto decoded = Clock::now() - start;
  x.FakeKey(XK_Shift_L);
  ASSERT_EQ(shown->Wait(30s), 0) << shown->Output();
  ASSERT_TRUE(WaitUntil([&] { return !x.HasClass("TfrMavu"); }));

  // Again: the screen is black at once, and a key well into the decoding
  // (by the time it took above) ends the saver.
  const auto again = Clock::now();
  auto ended = x.Start({exe, "/s"}, kTimedEnv);
  ASSERT_TRUE(WaitUntil([&] { return x.HasClass("TfrMavu") && AllBlack(x.Capture()); }, 30s))
      << ended->Output();
  const auto black = Clock::now() - again;
  std::this_thread::sleep_until(again + decoded * 2 / 5);
  EXPECT_TRUE(AllBlack(x.Capture())) << "the picture came before the key";
  x.FakeKey(XK_Shift_L);
  const auto key = Clock::now();
  const auto code = ended->Wait(30s);
  const auto end = Clock::now() - key;
  std::printf("black after %ld ms, the picture after %ld ms, the end %ld ms after a key at %ld ms\n",
              Ms(black), Ms(decoded), Ms(end), Ms(key - again));
  EXPECT_EQ(code, 0) << ended->Output();
  EXPECT_LE(black, kBlackBudget);
  // The window came long before the picture would have, and the end in far
  // less time than the decoding still had to go. Under the sanitizers the
  // unoptimised steps between the decoder's looks at its cancel flag
  // (reading the file and walking its markers) take seconds, so the end is
  // timed in the plain build only.
  EXPECT_LT(black * 2, decoded);
#ifndef MAVU_SANITIZED
  EXPECT_LT(end * 4, decoded);
#endif
}

}  // namespace
}  // namespace mavu::e2e
