// The base of the tests: each starts from the program's start state and
// leaves none of its changes (device palette, clock, random source, sound
// backend, picture decoder, draw hook, shared values, program folder) to the
// tests after it.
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
