// Cost of one whole frame as the frame timer makes it: every sprite moved
// one step and drawn on the frame, and the frame's changed areas (where the
// frame before drew and where this one draws) drawn from its draws into a
// screen-sized image (BM_Frame) or, packed one after the other, into the
// memory at the start of it, as the X presenter does into its staging image
// (BM_FrameDrawnOnDemand); the put to a server excluded.
// The saver is built the way it runs: a settings file names ten generated
// 800x600 pictures (photo-like ovals on pure white), the form loads them,
// builds their masks and hands them the screen.
//
// Each iteration times the frame and then its floor, both in thread CPU
// time, so the two see the same machine: the floor is a memset of the
// screen plus a memcpy of the bytes the sprites cover on it, in the same
// memory the frame was drawn into. The counters give both in milliseconds
// and their ratio. BM_Frame draws with the best raster tier of this
// processor, BM_FrameGenericTier with the generic one.
//
// Before each frame the sprites are put back at fixed places, all wholly on
// the surface, so every frame covers the same bytes: travel kinds (which
// move by at most 9 pixels, never off the surface from there) at scale 1,
// and zoom sprites set one step before scale 1.7, which they then draw at
// without moving.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "settings/state.h"
#include "platform/runtime/process_state.h"
#include "platform/raster/raster_tier.h"
#include "saver/frm_mavu.h"
#include "support/drawing_window.h"

namespace mavu {
namespace {

constexpr int kPictureW = 800, kPictureH = 600, kSprites = 10;
constexpr double kZoomGrowth = 1.2;  // the zoom's growth per frame

void Put16(std::ofstream& f, unsigned v) { f.put(char(v & 0xFF)).put(char(v >> 8 & 0xFF)); }
void Put32(std::ofstream& f, unsigned v) { Put16(f, v & 0xFFFF), Put16(f, v >> 16); }

// A 24-bit BMP: a noisy colour gradient in an oval (never pure white), pure
// white around it, so the mask has opaque, transparent and mixed bytes.
void WritePicture(const std::string& path, int seed) {
  std::ofstream f(path, std::ios::binary);
  const unsigned row = (kPictureW * 3 + 3) & ~3u, size = row * kPictureH;
  f << "BM";
  Put32(f, 54 + size), Put32(f, 0), Put32(f, 54), Put32(f, 40);
  Put32(f, kPictureW), Put32(f, kPictureH), Put16(f, 1), Put16(f, 24);
  for (unsigned v : {0u, size, 2835u, 2835u, 0u, 0u}) Put32(f, v);
  std::mt19937 rng(static_cast<unsigned>(seed));
  const double cx = kPictureW / 2.0, cy = kPictureH / 2.0;
  const double rx = cx * (0.8 + 0.02 * seed), ry = cy * (0.9 - 0.02 * seed);
  std::vector<char> line(row, 0);
  for (int y = 0; y < kPictureH; ++y) {
    for (int x = 0; x < kPictureW; ++x) {
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      const bool inside = u * u + v * v < 1.0;
      const unsigned noise = rng() & 31;
      const unsigned b = inside ? (x * 200 / kPictureW + noise) : 255;
      const unsigned g = inside ? (y * 200 / kPictureH + noise) : 255;
      const unsigned r = inside ? (128 + noise + seed) : 255;
      line[x * 3] = char(b), line[x * 3 + 1] = char(g), line[x * 3 + 2] = char(r);
    }
    f.write(line.data(), row);
  }
}

// The folder with the ten pictures, made once per run.
const std::string& PictureFolder() {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/mavu_frame_bench_XXXXXX";
    std::string dir = std::string(mkdtemp(tmpl)) + "/";
    for (int i = 0; i < kSprites; ++i) WritePicture(dir + "p" + std::to_string(i) + ".bmp", i);
    return dir;
  }();
  return folder;
}

void WriteSettings(const std::string& dir, int kasa, bool zoom) {
  std::ofstream f(dir + "mavu32.Ini");
  f << "[WAV]\nAriNasi=0\n";
  const int travel_kinds[] = {2, 3, 6, 7};  // right, left, up, down without drift
  for (int i = 0; i < kSprites; ++i)
    f << "[BMP" << i + 1 << "]\nFname=" << dir << "p" << i << ".bmp\nSp=0\nMvType="
      << (zoom ? 9 : travel_kinds[i % 4]) << "\nKasa=" << kasa << "\n";
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

class FrameRig {
 public:
  FrameRig(int width, int height, int kasa, double scale, bool packed)
      : form_(ScreenInfo{width, height, false}), zoom_(scale != 1.0), scale_(scale) {
    ResetProcessState();
    WriteSettings(PictureFolder(), kasa, zoom_);
    OverrideExecutableFolder(PictureFolder());
    form_.FormCreate();
    screen_.SetSize(width, height);
    // The window draws into the floor's screen, so that frame and floor
    // write the same memory.
    form_.Scenes()[0]->SetWindow(
        std::make_unique<test::DrawingWindow>(screen_.Bits(), packed ? 0 : screen_.Stride()));
    form_.FormShow();
    form_.ShowFrames();
    form_.Timer1.SetEnabled(false);
    const int w = static_cast<int>(kPictureW * scale + 0.5), h = static_cast<int>(kPictureH * scale + 0.5);
    for (int k = 0; k < kSprites; ++k) {
      // Spread over the screen, 9 pixels clear of every edge.
      const int x = 9 + (width - w - 18) * k / (kSprites - 1);
      const int y = 9 + (height - h - 18) * (k * 7 % kSprites) / (kSprites - 1);
      places_.push_back({x, y, x + w, y + h});
    }
  }
  ~FrameRig() {
    form_.FormDestroy();
    ResetProcessState();
  }

  void Frame() {
    for (int k = 0; k < kSprites; ++k) {
      TmavuMv& s = *Sprite(k);
      s.X = places_[k].left, s.Y = places_[k].top;
      if (zoom_) s.ZoomScale = scale_ / kZoomGrowth;
    }
    form_.Timer1Timer();
  }

  // The memset of the screen and the memcpy of every sprite's rectangle on
  // it, read from the sprite's own picture, so the floor touches the same
  // source memory as the frame: at scale 1 row by row; scaled, each target
  // row from the picture row it stretches, running on into the rows below
  // it (kept inside the picture) for the scaled width.
  void Floor() {
    Bitmap& pic = screen_;
    std::memset(pic.Bits(), 0, pic.ByteSize());
    for (int k = 0; k < kSprites; ++k) {
      const Rect& r = places_[k];
      const Bitmap& image = *Sprite(k)->Image;
      const std::size_t bytes = static_cast<std::size_t>(r.Width()) * 4;
      const int last = static_cast<int>((image.ByteSize() - bytes) / image.Stride());
      for (int y = 0; y < r.Height(); ++y) {
        const int sy = std::min(y * image.Height() / r.Height(), last);
        std::memcpy(pic.Row32(r.top + y) + r.left, image.Row32(sy), bytes);
      }
    }
    benchmark::DoNotOptimize(pic.Bits());
  }

 private:
  TmavuMv* Sprite(int k) { return form_.Scenes()[0]->sprites()[static_cast<std::size_t>(k)].get(); }

  TfrMavu form_;
  Bitmap screen_;  // what the window draws the frames into, and the floor writes
  bool zoom_;
  double scale_;
  std::vector<Rect> places_;
};

// Args: surface width, height, kasa, scale x 1000.
void RunFrames(benchmark::State& state, bool packed) {
  FrameRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
               static_cast<int>(state.range(2)), static_cast<double>(state.range(3)) / 1000.0,
               packed);
  rig.Frame();  // warm: tables, buffers, first touch of the surface
  double frame = 0, floor = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    rig.Frame();
    const double t1 = CpuSeconds();
    rig.Floor();
    const double t2 = CpuSeconds();
    frame += t1 - t0, floor += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = 1e3 * frame / n;
  state.counters["floor_ms"] = 1e3 * floor / n;
  state.counters["ratio"] = frame / floor;
}

void BM_Frame(benchmark::State& state) { RunFrames(state, false); }

void FrameArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "kasa", "scale_x1000"});
  for (const auto& size : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    b->Args({size.first, size.second, 1, 1000});
    b->Args({size.first, size.second, 1, 1700});
    b->Args({size.first, size.second, 0, 1000});
  }
}
BENCHMARK(BM_Frame)->Apply(FrameArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same frames drawn by the generic raster tier, the one every processor
// runs (BM_Frame above uses the best tier this one has).
void BM_FrameGenericTier(benchmark::State& state) {
  const ScopedRasterTier generic(RasterTier::kGeneric);
  BM_Frame(state);
}
BENCHMARK(BM_FrameGenericTier)->Apply(FrameArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FrameDrawnOnDemand(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameDrawnOnDemand)->Apply(FrameArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mavu
