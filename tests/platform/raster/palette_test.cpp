/*
 * Checks that a changed device palette is in force until a process reset brings the halftone
 * palette back.
 */
#include "platform/raster/palette.h"

#include <gtest/gtest.h>

#include "platform/runtime/process_state.h"

namespace mavu {
namespace {

TEST(DevicePalette, ResetPutsTheHalftonePaletteBack) {
  Palette palette = HalftonePalette();
  palette[1] = 0x123456;
  SetDevicePalette(palette);
  EXPECT_EQ(DevicePalette()[1], 0x123456u);

  ResetProcessState();
  EXPECT_EQ(DevicePalette(), HalftonePalette());
}

}  // namespace
}  // namespace mavu
