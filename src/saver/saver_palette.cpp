/*
 * Builds the 256 entries once, on the first call, and hands out the same table afterwards. Make
 * fills the fixed low colours, then lets Ring lay consecutive runs of hues, each colour computed
 * by Hue, and ends with greys, pale hues and the fixed high colours. The runs are placed by index,
 * so the sizes must add up: a changed ring size moves what follows it into the literal indices.
 */
#include "saver/saver_palette.h"

#include <cmath>

namespace mavu {
namespace {

constexpr Color Rgb(int r, int g, int b) { return static_cast<Color>(r << 16 | g << 8 | b); }

// A colour of the given hue (degrees) whose largest channel is `high` and
// smallest `low`; the middle channel runs between them around the circle.
Color Hue(double degrees, int high, int low) {
  // Example: 15 degrees with high 244 and low 170 is sector 0, f 0.25, so rise is 170 + 19 = 189
  // and the colour is (244, 189, 170).
  double h = std::fmod(degrees, 360.0);
  if (h < 0) h += 360.0;
  // A tiny negative angle can round to exactly 360.0 after the addition above; % 6 folds that
  // sector 6 back to 0.
  const int sector = static_cast<int>(h / 60.0) % 6;
  const double f = h / 60.0 - std::floor(h / 60.0);
  const int rise = low + static_cast<int>(std::lround((high - low) * f));
  const int fall = high - static_cast<int>(std::lround((high - low) * f));
  switch (sector) {
    case 0: return Rgb(high, rise, low);
    case 1: return Rgb(fall, high, low);
    case 2: return Rgb(low, high, rise);
    case 3: return Rgb(low, fall, high);
    case 4: return Rgb(rise, low, high);
    default: return Rgb(high, low, fall);
  }
}

// n hues from orange-red round the circle back towards red.
int Ring(Palette& p, int at, int n, int high, int low, double start, double span) {
  // Dividing by n, not n - 1, stops one step short of start + span, so a full circle doesn't
  // repeat its first hue.
  for (int i = 0; i < n; ++i) p[at + i] = Hue(start + span * i / n, high, low);
  return at + n;
}

Palette Make() {
  Palette p{};
  p[0] = Rgb(0, 0, 0);
  const Color level192[6] = {Rgb(192, 0, 0),   Rgb(0, 192, 0),   Rgb(192, 192, 0),
                             Rgb(0, 0, 192),   Rgb(192, 0, 192), Rgb(0, 192, 192)};
  const Color level128[6] = {Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
                             Rgb(0, 0, 128),   Rgb(128, 0, 128), Rgb(0, 128, 128)};
  for (int i = 0; i < 6; ++i) p[1 + i] = level192[i], p[10 + i] = level128[i];
  p[7] = Rgb(192, 192, 192);
  p[8] = Rgb(192, 220, 192);
  p[9] = Rgb(164, 200, 240);

  struct RingSpec { int size, high, low; };
  static const RingSpec rings[8] = {{24, 244, 170}, {24, 239, 133}, {24, 234, 96}, {24, 228, 58},
                                    {23, 215, 30},  {23, 177, 24},  {22, 140, 19}, {17, 103, 14}};
  // Entries 0 to 15 are the fixed ones; the rings' sizes sum to 181, so they end at 196.
  int at = 16;
  for (const auto& r : rings) at = Ring(p, at, r.size, r.high, r.low, 15.0, 360.0);
  // at == 197
  const int greys[9] = {48, 71, 95, 119, 143, 167, 190, 214, 238};
  for (int i = 0; i < 9; ++i) p[197 + i] = Rgb(greys[i], greys[i], greys[i]);
  Ring(p, 206, 24, 249, 208, 15.0, 360.0);
  Ring(p, 230, 6, 252, 226, 30.0, 72.0);  // orange to yellow-green

  const Color top[10] = {Rgb(255, 251, 240), Rgb(160, 160, 164), Rgb(128, 128, 128),
                         Rgb(255, 0, 0),     Rgb(0, 255, 0),     Rgb(255, 255, 0),
                         Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),
                         Rgb(255, 255, 255)};
  for (int i = 0; i < 10; ++i) p[246 + i] = top[i];
  // Entries 236 to 244 repeat the first nine of the top colours, and 245 closes the gap before
  // 246.
  for (int i = 0; i < 9; ++i) p[236 + i] = top[i];
  p[245] = Rgb(250, 250, 250);
  return p;
}

}  // namespace

const Palette& SaverPalette() {
  static const Palette palette = Make();
  return palette;
}

}  // namespace mavu
