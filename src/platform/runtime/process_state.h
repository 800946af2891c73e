// Process-wide state that tests replace: the error handler's reporter and
// probe, the clock, the random source, the sound backend, the device palette,
// the active raster tier, and what the parts above keep (the picture decoder,
// the draw hook, the program folder tests put in its place, the dialogs'
// scale). Each holder registers how to put its state back to the program's
// start, and ResetProcessState puts all of it back at once.
#pragma once

namespace mavu {

using StateReset = void (*)();

// Adds `reset` to those ResetProcessState runs. Returns true, so a holder can
// register from the initialiser of a variable of its own file.
bool RegisterStateReset(StateReset reset);

// Puts every registered piece of process-wide state back to its start value.
void ResetProcessState();

}  // namespace mavu
