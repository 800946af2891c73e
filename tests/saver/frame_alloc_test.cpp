// A warmed-up frame takes no memory: every buffer and stretch table a frame
// needs is kept from the frames before. This test program's operator new
// counts the allocations made while a frame runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "settings/state.h"
#include "platform/runtime/process_state.h"
#include "platform/raster/raster_tier.h"
#include "saver/frm_mavu.h"
#include "support/drawing_window.h"
#include "support/headless_screens.h"
#include "support/picture_support.h"
#include "support/test_support.h"

namespace {

// Counting is on only around the frames under test, so the rest of the
// program (and the other tests in it) allocate as usual.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size, std::size_t align) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t align) {
  return Allocate(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace mavu {
namespace {

// A 64 x 48 picture: a coloured disc on pure white.
std::string Disc(Color colour) {
  std::vector<Color> pixels;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      pixels.push_back((x - 32) * (x - 32) + (y - 24) * (y - 24) < 400 ? colour : kWhite);
  return test::Bmp24(64, 48, pixels);
}

// A 200 x 24 picture: a coloured band with pure-white ends, wide enough for
// whole runs of opaque mask bytes.
std::string Band(Color colour) {
  std::vector<Color> pixels;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 200; ++x) pixels.push_back(x < 4 || x >= 196 ? kWhite : colour);
  return test::Bmp24(200, 24, pixels);
}

TEST(FrameAllocation, WarmFramesTakeNoMemory) {
  test::TempDir dir;
  // Travel masked and opaque, stamp, and zoom masked and opaque: the zoom
  // draws at a new scale every frame; the last one zooms a band.
  const struct { int kind, kasa; bool band; } sprites[] = {
      {0, 1, false}, {3, 0, false}, {8, 1, false}, {9, 1, false},
      {9, 0, false}, {6, 1, false}, {9, 1, true}};
  std::string ini = "[WAV]\nAriNasi=0\n";
  for (std::size_t i = 0; i < std::size(sprites); ++i) {
    const std::string file = dir.path() + "p" + std::to_string(i) + ".bmp";
    const Color colour = 0x102030 * static_cast<Color>(i + 1);
    test::WriteFile(file, sprites[i].band ? Band(colour) : Disc(colour));
    ini += "[BMP" + std::to_string(i + 1) + "]\nFname=" + file + "\nMvType=" +
           std::to_string(sprites[i].kind) + "\nKasa=" + std::to_string(sprites[i].kasa) + "\n";
  }
  test::WriteFile(dir.path() + "mavu32.Ini", ini);
  // On one monitor, and on three, where the others draw from generators of
  // their own.
  const std::vector<Monitor> layouts[] = {{}, {{320, 0, 200, 150, false}, {520, 0, 320, 240, false}}};
  // What the windows draw into: room for the largest monitor's frame.
  std::vector<std::uint8_t> window_memory(std::size_t{320} * 240 * 4);
  // With every raster tier this machine runs, not only the best one; with
  // no windows, with headless ones (which draw into a screen of their own),
  // and with windows that draw each frame's areas into memory they are given.
  enum Windows { kNone, kHeadless, kDrawing };
  for (const RasterTier tier : kRasterTiers) {
    if (!CanRunRasterTier(tier)) continue;
    const ScopedRasterTier active(tier);
    for (const auto& others : layouts)
    for (const Windows windows : {kNone, kHeadless, kDrawing}) {
      ResetProcessState();
      OverrideExecutableFolder(dir.path());
      TfrMavu form(ScreenInfo{320, 240, false}, others);
      form.FormCreate();
      ASSERT_EQ(SpriteCount, static_cast<int>(std::size(sprites)));
      if (windows == kHeadless) test::ShowHeadless(form);
      if (windows == kDrawing)
        for (auto& scene : form.Scenes())
          scene->SetWindow(std::make_unique<test::DrawingWindow>(window_memory.data()));
      form.FormShow();
      form.ShowFrames();
      // A zoom runs about 20 frames from its smallest to its largest step.
      for (int i = 0; i < 100; ++i) form.Timer1Timer();
      g_allocations = 0;
      g_counting = true;
      for (int i = 0; i < 100; ++i) form.Timer1Timer();
      g_counting = false;
      EXPECT_EQ(g_allocations.load(), 0) << others.size() + 1 << " monitors, tier "
                                         << RasterTierName(tier) << ", windows " << windows;
      form.FormDestroy();
    }
  }
  ResetProcessState();
}

}  // namespace
}  // namespace mavu
