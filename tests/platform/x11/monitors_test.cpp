// Which monitors the saver covers, from what RandR and Xinerama report.
#include <gtest/gtest.h>

#include "platform/x11/monitors.h"

namespace mavu {
namespace {

using Layout = std::vector<Monitor>;

// Flattens a layout into one string, so a single comparison checks order, geometry and the primary
// mark together, and a failure prints both layouts readably. {1280, 0, 800, 600, true} becomes
// "800x600+1280+0*"; an empty layout gives an empty string.
std::string Describe(const Layout& layout) {
  std::string out;
  for (const Monitor& m : layout)
    out += std::to_string(m.width) + "x" + std::to_string(m.height) + "+" + std::to_string(m.x) + "+" +
           std::to_string(m.y) + (m.primary ? "*" : "") + " ";
  return out;
}

TEST(ChooseMonitors, TableOfLayouts) {
  // The areas decide several rows. left and right cover 921600 + 480000 = 1401600 pixels, less
  // than the 1497600 of whole, because right is only 600 high. The row where Xinerama covers as
  // much therefore uses an 800x720 second head: 921600 + 576000 = 1497600.
  const Monitor left{0, 0, 1280, 720, false}, right{1280, 0, 800, 600, false};
  const Monitor whole{0, 0, 2080, 720, false};
  const struct {
    const char* what;
    Layout randr, xinerama, want;  // want: primary first, marked primary
  } rows[] = {
      {"nothing reported: the whole screen", {}, {}, {{0, 0, 2080, 720, true}}},
      {"one monitor", {whole}, {}, {{0, 0, 2080, 720, true}}},
      {"RandR's primary comes first", {left, {1280, 0, 800, 600, true}}, {left, right},
       {{1280, 0, 800, 600, true}, left}},
      {"no primary: the one holding 0,0", {right, left}, {}, {{0, 0, 1280, 720, true}, right}},
      {"none holds 0,0: the first", {{0, 100, 1280, 620, false}, right}, {},
       {{0, 100, 1280, 620, true}, right}},
      {"Xinerama when RandR covers less", {left}, {left, right}, {{0, 0, 1280, 720, true}, right}},
      {"Xinerama when it covers as much with more heads", {whole}, {left, {1280, 0, 800, 720, false}},
       {{0, 0, 1280, 720, true}, {1280, 0, 800, 720, false}}},
      {"RandR when it covers more with fewer", {whole}, {left, right}, {{0, 0, 2080, 720, true}}},
      {"RandR when Xinerama covers less", {left, right}, {left}, {{0, 0, 1280, 720, true}, right}},
      {"Xinerama alone", {}, {right, left}, {{0, 0, 1280, 720, true}, right}},
      {"Xinerama keeps RandR's primary", {{1280, 0, 800, 600, true}}, {left, right},
       {{1280, 0, 800, 600, true}, left}},
      {"a mirror shares its twin's window", {left, left, right}, {}, {{0, 0, 1280, 720, true}, right}},
      {"a mirror of the primary keeps it primary", {left, {0, 0, 1280, 720, true}}, {},
       {{0, 0, 1280, 720, true}}},
      {"clipped to the screen", {{-10, 0, 1290, 720, false}, {1280, 0, 900, 900, false}}, {},
       {{0, 0, 1280, 720, true}, {1280, 0, 800, 720, false}}},
      {"wholly off the screen: dropped", {left, {3000, 0, 800, 600, false}}, {},
       {{0, 0, 1280, 720, true}}},
  };
  // The screen passed in is as large as whole, 2080x720. In the clipping row, x from -10 to 1280
  // becomes 0 to 1280, and the 900x900 monitor at 1280 shrinks to 800x720.
  for (const auto& row : rows)
    EXPECT_EQ(Describe(ChooseMonitors(row.randr, row.xinerama, 2080, 720)), Describe(row.want))
        << row.what;
}

}  // namespace
}  // namespace mavu
