/*
 * Replaces the device palette, the clock and the picture decoder and moves the random source on,
 * then checks that one reset undoes all of it.
 */
#include "platform/process_state.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/imgkit.h"
#include "platform/palette.h"
#include "platform/random.h"

namespace mavu {
namespace {

DecodeResult NoDecoder(const std::string&, Bitmap&, const DecodeLimits&) { return {}; }

TEST(ProcessState, ResetPutsBackWhatTestsReplace) {
  ResetProcessState();
  const double first = RandomReal();
  Palette palette = HalftonePalette();
  palette[1] = 0x123456;
  SetDevicePalette(palette);
  SetTimeOfDaySource([] { return 2.0; });
  SetImgKitDecoderForTesting(&NoDecoder);
  // A second draw, so the last check passes only if the reset rewinds the sequence.
  RandomReal();

  ResetProcessState();
  EXPECT_EQ(DevicePalette(), HalftonePalette());
  // The replaced clock gives 2.0, so a value below 1.0 cannot come from it.
  EXPECT_LT(TimeOfDay(), 1.0) << "the system clock again";
  EXPECT_NE(SetImgKitDecoderForTesting(nullptr), &NoDecoder);
  EXPECT_EQ(RandomReal(), first) << "the random source starts over";
}

}  // namespace
}  // namespace mavu
