// The base of the tests: each starts from the program's start state and
// leaves none of its changes (everything that registers with
// ResetProcessState: error reporter, device palette, raster tier, clock,
// random source, sound backend, picture decoder, draw hook, shared values,
// program folder, dialog scale) to the tests after it.
#pragma once

#include <gtest/gtest.h>

#include "platform/runtime/process_state.h"

namespace mavu::test {

class CleanState : public ::testing::Test {
 protected:
  CleanState() { ResetProcessState(); }
  ~CleanState() override { ResetProcessState(); }
};

}  // namespace mavu::test
