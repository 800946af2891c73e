// The saver's pictures decoded on a thread of their own: the sprites get
// them on the event loop's thread exactly as a preparation there gives them,
// and an end while a picture decodes stops it.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <chrono>
#include <thread>

#include "saver/background_pictures.h"
#include "sprites/nuki_gata.h"
#include "support/clean_state.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace mavu {
namespace {

using Sprites = std::vector<std::unique_ptr<TmavuMv>>;
using namespace std::chrono_literals;

class BackgroundPicturesTest : public test::CleanState {
 protected:
  // Order matters: the missing file sits between good ones, and d.bmp follows c.bmp, so the tests
  // also see what becomes of a sprite after a failed one. Each call makes new sprites over the
  // same files, giving both runs the same start.
  Sprites MakeSprites() {
    Sprites sprites;
    for (const char* name : {"a.bmp", "missing.bmp", "b.bmp", "c.bmp", "d.bmp"}) {
      sprites.push_back(std::make_unique<TmavuMv>());
      sprites.back()->Fname = dir.File(name);
    }
    return sprites;
  }
  void SetUp() override {
    test::WriteFile(dir.File("a.bmp"), test::BorderedBmp(30, 20, 0x102030, 2));
    test::WriteFile(dir.File("b.bmp"), test::BorderedBmp(10, 40, 0x405060, 1));
    test::WriteFile(dir.File("c.bmp"), test::BorderedBmp(8, 8, 0x708090, 1));
    test::WriteFile(dir.File("d.bmp"), test::BorderedBmp(9, 9, 0x708090, 1));
  }
  test::TempDir dir;
};

// Throws an int rather than a std::exception, so the test can tell that this very exception comes
// out of both ways of preparing. Other paths go to the real decoder.
DecodeResult ThrowOnC(const std::string& path, Bitmap& out, const DecodeLimits& limits) {
  if (path.ends_with("c.bmp")) throw 42;
  return DecodeImageFile(path, out, limits);
}

TEST_F(BackgroundPicturesTest, ReadyOnTheLoopThreadAndHandedOverAsPreparedThere) {
  SetPictureDecoderForTesting(&ThrowOnC);
  const Sprites expected = MakeSprites();
  // The reference run, on this thread. Its sprites are compared in whatever state the exception
  // leaves them.
  EXPECT_THROW(PreparePictures(expected, 0), int);

  const Sprites got = MakeSprites();
  std::thread::id ready_on;
  bool ready = false;
  // The callback writes plain variables without a lock, which relies on it running on this thread,
  // as checked below. They are declared before pictures so that they outlive it.
  BackgroundPictures pictures(got, 0, kNoMemoryLimit, [&] {
    ready_on = std::this_thread::get_id();
    ready = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!ready && std::chrono::steady_clock::now() < deadline) Fl::wait(0.1);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready_on, std::this_thread::get_id());
  for (const auto& sprite : got) EXPECT_TRUE(sprite->Image->Empty()) << "untouched until the hand-over";
  EXPECT_THROW(pictures.HandOver(), int);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(test::RawPixels(*got[i]->Image), test::RawPixels(*expected[i]->Image)) << i;
    EXPECT_EQ(test::RawPixels(*got[i]->Mask), test::RawPixels(*expected[i]->Mask)) << i;
  }
  // Without this, two sets of empty pictures would also compare equal.
  EXPECT_FALSE(got[0]->Image->Empty());
}

// A decoder that runs until its decoding is cancelled (or half a minute).
std::atomic<bool> g_decoding{false};
// Runs on the decoding thread, hence the atomic flag, which is raised before the wait so the test
// knows a decoding has begun.
DecodeResult UntilCancelled(const std::string&, Bitmap&, const DecodeLimits& limits) {
  g_decoding = true;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!Cancelled(limits) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  return DecodeResult{false, kDecodeCancelled};
}

TEST_F(BackgroundPicturesTest, GoingAwayStopsADecodingUnderWay) {
  SetPictureDecoderForTesting(&UntilCancelled);
  g_decoding = false;
  const Sprites got = MakeSprites();
  bool ready = false;
  const auto start = std::chrono::steady_clock::now();
  {
    // Leaving this block destroys pictures. Waiting for g_decoding first makes sure that happens
    // in the middle of a decoding, not before it starts.
    BackgroundPictures pictures(got, 0, kNoMemoryLimit, [&] { ready = true; });
    while (!g_decoding) std::this_thread::sleep_for(1ms);
  }
  // The limit is below the decoder's own 30 seconds, so a decoder that merely ran out its time
  // fails here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "the decoder was not told to stop";
  EXPECT_FALSE(ready);
  for (const auto& sprite : got) EXPECT_TRUE(sprite->Image->Empty());
}

}  // namespace
}  // namespace mavu
