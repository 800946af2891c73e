#pragma once

#include "app/launch.h"

namespace mavu {

// Runs the saver as `launch` asks (full screen, in a given window, or in a
// window of its own) until it closes or is told to end by a signal.
// Returns the exit code.
int RunSaverMode(const Launch& launch);

}  // namespace mavu
