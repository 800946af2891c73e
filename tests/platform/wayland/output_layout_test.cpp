// The order the saver covers a compositor's outputs in.
#include <gtest/gtest.h>

#include "platform/wayland/output_layout.h"

namespace mavu::wayland {
namespace {

OutputInfo At(int x, int y, int w = 800, int h = 600, bool placed = true) {
  OutputInfo o;
  o.x = x, o.y = y, o.placed = placed, o.mode_width = w, o.mode_height = h;
  return o;
}

TEST(OutputLayout, ThePrimaryIsTheOutputAtTheCornerElseTheFirst) {
  const struct {
    std::vector<OutputInfo> outputs;
    std::vector<std::size_t> order;
  } rows[] = {
      {{At(0, 0), At(800, 0)}, {0, 1}},
      {{At(1280, 0), At(0, 0), At(0, 600)}, {1, 0, 2}},
      // No place told (no xdg-output): the first announced.
      {{At(0, 0, 800, 600, false), At(0, 0, 640, 480, false)}, {0, 1}},
      {{At(100, 0), At(900, 0)}, {0, 1}},
      // An output without a mode yet is left out.
      {{At(0, 0, 0, 0), At(800, 0)}, {1}},
      {{}, {}},
  };
  for (const auto& row : rows) EXPECT_EQ(CoverOrder(row.outputs), row.order);
}

TEST(OutputLayout, ATurnedOutputIsAsTallAsItsModeIsWide) {
  OutputInfo o = At(0, 0, 1920, 1080);
  for (int transform : {0, 2, 4, 6}) {
    o.transform = transform;
    EXPECT_EQ(o.Width(), 1920);
    EXPECT_EQ(o.Height(), 1080);
  }
  for (int transform : {1, 3, 5, 7}) {
    o.transform = transform;
    EXPECT_EQ(o.Width(), 1080);
    EXPECT_EQ(o.Height(), 1920);
  }
}

}  // namespace
}  // namespace mavu::wayland
