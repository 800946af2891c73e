#include "platform/raster/palette.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/runtime/process_state.h"

namespace mavu {
namespace {

Palette MakeHalftone() {
  Palette p{};
  int i = 0;
  p[i++] = kBlack;
  static const int levels[6] = {0, 51, 102, 153, 204, 255};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        if ((r == 0 && g == 0 && b == 0) || (r == 5 && g == 5 && b == 5)) continue;
        p[i++] = static_cast<Color>(levels[r] << 16 | levels[g] << 8 | levels[b]);
      }
  // 1 + 214 entries so far; fill with greys that the cube lacks.
  int k = 0;
  while (i < 255) {
    const int v = 8 + (k++ * 247) / 40;
    p[i++] = static_cast<Color>(v << 16 | v << 8 | v);
  }
  p[255] = kWhite;
  return p;
}

// The lookup table is built on first use. Pictures are converted on several
// threads at once, so the table is built under a lock and published through
// an atomic pointer; readers then take it without locking. The palette itself
// is only changed on the GUI thread, never while pictures are converted.
struct PaletteState {
  Palette palette = MakeHalftone();
  std::vector<std::uint8_t> lookup;  // 5 bits a channel
  std::atomic<const std::uint8_t*> table{nullptr};  // lookup's data once built
  std::mutex building;
};

PaletteState& GetPaletteState() {
  static PaletteState state;
  return state;
}

int Distance(Color a, Color b) {
  const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
  const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
  const int db = int(a & 0xFF) - int(b & 0xFF);
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Nearest entry among 0..254: index 255 is kept for pure white alone, so a
// near-white picture pixel stays opaque when the mask is built from indices.
std::uint8_t Nearest(const Palette& p, Color c) {
  int best = 0, best_d = Distance(p[0], c);
  for (int i = 1; i < 255 && best_d > 0; ++i) {
    const int d = Distance(p[i], c);
    if (d < best_d) best = i, best_d = d;
  }
  return static_cast<std::uint8_t>(best);
}

const std::uint8_t* BuildLookup(PaletteState& s) {
  const std::lock_guard<std::mutex> lock(s.building);
  if (const std::uint8_t* built = s.table.load(std::memory_order_acquire)) return built;
  s.lookup.resize(32768);
  for (int i = 0; i < 32768; ++i) {
    const Color r = (i >> 10 & 31) * 255 / 31, g = (i >> 5 & 31) * 255 / 31, b = (i & 31) * 255 / 31;
    s.lookup[i] = Nearest(s.palette, r << 16 | g << 8 | b);
  }
  s.table.store(s.lookup.data(), std::memory_order_release);
  return s.lookup.data();
}

}  // namespace

const Palette& HalftonePalette() {
  static const Palette p = MakeHalftone();
  return p;
}

const Palette& DevicePalette() { return GetPaletteState().palette; }

void SetDevicePalette(const Palette& palette) {
  PaletteState& s = GetPaletteState();
  if (s.palette == palette) return;  // keeps the lookup table
  const std::lock_guard<std::mutex> lock(s.building);
  s.table.store(nullptr, std::memory_order_release);
  s.palette = palette;
  s.lookup.clear();
}

std::uint8_t NearestIndex(Color c) {
  c &= 0xFFFFFF;
  if (c == kBlack) return 0;
  if (c == kWhite) return 255;
  const std::uint8_t* table = GetPaletteState().table.load(std::memory_order_acquire);
  if (!table) table = BuildLookup(GetPaletteState());
  return table[(c >> 9 & 0x7C00) | (c >> 6 & 0x3E0) | (c >> 3 & 0x1F)];
}

namespace {
[[maybe_unused]] const bool g_palette_reset_registered = RegisterStateReset([] { SetDevicePalette(HalftonePalette()); });
}  // namespace

}  // namespace mavu
