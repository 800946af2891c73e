/*
 * Keeps a list of reset functions and runs them in the order they were registered.
 */
#include "platform/runtime/process_state.h"

#include <vector>

namespace mavu {
namespace {

// A local static, so registrations from other files' static initialisers find it built.
std::vector<StateReset>& Resets() {
  static std::vector<StateReset> resets;
  return resets;
}

}  // namespace

bool RegisterStateReset(StateReset reset) {
  Resets().push_back(reset);
  return true;
}

void ResetProcessState() {
  for (const StateReset reset : Resets()) reset();
}

}  // namespace mavu
