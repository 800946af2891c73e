/*
 * Checks that one reset undoes both a replaced clock and earlier random draws; the reset at the
 * start gives the first draw a known position.
 */
#include "platform/runtime/process_state.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"
#include "platform/runtime/random.h"

namespace mavu {
namespace {

TEST(ProcessState, ResetPutsBackWhatTestsReplace) {
  ResetProcessState();
  const double first = RandomReal();
  SetTimeOfDaySource([] { return 2.0; });
  RandomReal();

  ResetProcessState();
  EXPECT_LT(TimeOfDay(), 1.0) << "the system clock again";
  EXPECT_EQ(RandomReal(), first) << "the random source starts over";
}

}  // namespace
}  // namespace mavu
