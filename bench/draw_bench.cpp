// Costs of mask building and sprite drawing, each beside the floor it is
// measured against in the same run: one memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/raster/bitmap.h"
#include "sprites/nuki_gata.h"

namespace mavu {
namespace {

// A photo-like picture: random colours with a pure-white pixel in every ~16.
Bitmap Picture(int w, int h) {
  Bitmap b(PixelFormat::k32Bit);
  b.SetSize(w, h);
  std::mt19937 rng(1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Row32(y)[x] = (rng() & 15) == 0 ? kWhite : rng() & 0xFFFFFF;
  return b;
}

void BM_MemcpyPhoto(benchmark::State& state) {
  const Bitmap photo = Picture(4000, 3000);
  std::vector<std::uint8_t> copy(photo.ByteSize());
  for (auto _ : state) {
    std::memcpy(copy.data(), photo.Bits(), photo.ByteSize());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_MemcpyPhoto)->Unit(benchmark::kMillisecond);

void BM_MakeMaskPhoto(benchmark::State& state) {
  const Bitmap photo = Picture(4000, 3000);
  Bitmap mask;
  for (auto _ : state) {
    MakeMask(&photo, &mask);
    benchmark::DoNotOptimize(mask.Bits());
  }
}
BENCHMARK(BM_MakeMaskPhoto)->Unit(benchmark::kMillisecond);

// The floor for a sprite: its visible bytes copied row by row into the surface.
void BM_MemcpyVisible(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const Bitmap sprite = Picture(w, h);
  Bitmap surface;
  surface.SetSize(1920, 1080);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) std::memcpy(surface.Row32(y + 50) + 100, sprite.Row32(y), w * 4u);
    benchmark::DoNotOptimize(surface.Bits());
  }
}
BENCHMARK(BM_MemcpyVisible)->Args({800, 600})->Args({1360, 1020})->Unit(benchmark::kMicrosecond);

// kasa and scale x 1000; the sprite's visible size is 800x600 x scale.
void BM_DrawSprite(benchmark::State& state) {
  const auto kasa = static_cast<std::uint8_t>(state.range(0));
  const double scale = static_cast<double>(state.range(1)) / 1000.0;
  const Bitmap image = Picture(800, 600);
  Bitmap mask;
  MakeMask(&image, &mask);
  Bitmap surface;
  surface.SetSize(1920, 1080);
  for (auto _ : state) {
    ApplyDraw(surface, SpriteDrawFor(kasa, 100, 50, &mask, &image, scale));
    benchmark::DoNotOptimize(surface.Bits());
  }
}
BENCHMARK(BM_DrawSprite)
    ->Args({1, 1000})
    ->Args({1, 1700})
    ->Args({0, 1000})
    ->Args({0, 1700})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mavu
