#include "saver/saver_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace mavu {
namespace {

struct Rgb {
  int r, g, b;
};
Rgb Channels(Color c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

// The hue in degrees [0, 360): 0 red, 60 yellow, 120 green, 240 blue.
double HueOf(Rgb c) {
  const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  const double range = hi - lo;
  double h;
  if (hi == c.r) h = 60.0 * (c.g - c.b) / range;
  else if (hi == c.g) h = 120.0 + 60.0 * (c.b - c.r) / range;
  else h = 240.0 + 60.0 * (c.r - c.g) / range;
  return h < 0 ? h + 360.0 : h;
}

// How far the hue turns from a to b, going forward round the circle.
double Turn(double a, double b) { return std::fmod(b - a + 360.0, 360.0); }

struct Exact {
  int index;
  Rgb rgb;
};

TEST(SaverPalette, FixedEntriesHoldTheirColours) {
  const Exact table[] = {
      {0, {0, 0, 0}},
      {1, {192, 0, 0}},       {2, {0, 192, 0}},       {3, {192, 192, 0}},
      {4, {0, 0, 192}},       {5, {192, 0, 192}},     {6, {0, 192, 192}},
      {7, {192, 192, 192}},   {8, {192, 220, 192}},   {9, {164, 200, 240}},
      {10, {128, 0, 0}},      {11, {0, 128, 0}},      {12, {128, 128, 0}},
      {13, {0, 0, 128}},      {14, {128, 0, 128}},    {15, {0, 128, 128}},
      {197, {48, 48, 48}},    {198, {71, 71, 71}},    {199, {95, 95, 95}},
      {200, {119, 119, 119}}, {201, {143, 143, 143}}, {202, {167, 167, 167}},
      {203, {190, 190, 190}}, {204, {214, 214, 214}}, {205, {238, 238, 238}},
      {245, {250, 250, 250}},
      {246, {255, 251, 240}}, {247, {160, 160, 164}}, {248, {128, 128, 128}},
      {249, {255, 0, 0}},     {250, {0, 255, 0}},     {251, {255, 255, 0}},
      {252, {0, 0, 255}},     {253, {255, 0, 255}},   {254, {0, 255, 255}},
      {255, {255, 255, 255}},
  };
  const Palette& p = SaverPalette();
  for (const Exact& e : table) {
    const Rgb c = Channels(p[e.index]);
    EXPECT_TRUE(c.r == e.rgb.r && c.g == e.rgb.g && c.b == e.rgb.b)
        << "entry " << e.index << " is " << c.r << "," << c.g << "," << c.b;
  }
  // 236-244 repeat 246-254.
  for (int i = 236; i <= 244; ++i) EXPECT_EQ(p[i], p[i + 10]) << "entry " << i;
}

struct Ring {
  int first, size, high, low;
  double start_min, start_max;  // the first entry's hue
  double end_min, end_max;      // the last one's, counted on from the first (may pass 360)
};

// Every entry of a ring has its largest channel within 2 of the ring's high
// level and its smallest within 2 of its low level, and its hues step
// forward evenly from where the ring starts to where it ends.
TEST(SaverPalette, HueRingsHaveTheirSizesLevelsAndCourse) {
  // Orange-red round the circle back to red, in steps of about 15 degrees.
  constexpr double kStart = 5, kStartEnd = 30, kRed = 330, kRedEnd = 362;
  const Ring rings[] = {
      {16, 24, 244, 170, kStart, kStartEnd, kRed, kRedEnd},
      {40, 24, 239, 133, kStart, kStartEnd, kRed, kRedEnd},
      {64, 24, 234, 96, kStart, kStartEnd, kRed, kRedEnd},
      {88, 24, 228, 58, kStart, kStartEnd, kRed, kRedEnd},
      {112, 23, 215, 30, kStart, kStartEnd, kRed, kRedEnd},
      {135, 23, 177, 24, kStart, kStartEnd, kRed, kRedEnd},
      {158, 22, 140, 19, kStart, kStartEnd, kRed, kRedEnd},
      {180, 17, 103, 14, kStart, kStartEnd, kRed, kRedEnd},  // ends at 196
      {206, 24, 249, 208, kStart, kStartEnd, kRed, kRedEnd},  // pale
      {230, 6, 252, 226, 20, 45, 65, 100},                   // pale, orange to yellow-green
  };
  const Palette& p = SaverPalette();
  for (const Ring& ring : rings) {
    SCOPED_TRACE("ring from entry " + std::to_string(ring.first));
    std::vector<double> hues;
    for (int i = ring.first; i < ring.first + ring.size; ++i) {
      const Rgb c = Channels(p[i]);
      EXPECT_NEAR(std::max({c.r, c.g, c.b}), ring.high, 2) << "entry " << i;
      EXPECT_NEAR(std::min({c.r, c.g, c.b}), ring.low, 2) << "entry " << i;
      hues.push_back(HueOf(c));
    }
    std::vector<double> steps;
    for (std::size_t k = 1; k < hues.size(); ++k) steps.push_back(Turn(hues[k - 1], hues[k]));
    double end = hues.front();
    for (double t : steps) end += t;
    EXPECT_TRUE(hues.front() >= ring.start_min && hues.front() <= ring.start_max) << hues.front();
    EXPECT_TRUE(end >= ring.end_min && end <= ring.end_max) << end;
    const double mean = (end - hues.front()) / static_cast<double>(steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k)
      EXPECT_NEAR(steps[k], mean, 3.0) << "entry " << ring.first + static_cast<int>(k) + 1;
  }
}

}  // namespace
}  // namespace mavu
