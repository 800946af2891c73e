// Process-wide state that tests replace: the device palette, the clock, the
// random source, the sound backend, the picture decoder, and what the parts
// above keep (the draw hook, the sprite table and the other shared values).
// Each holder registers how to put its state back to the program's start,
// and ResetProcessState puts all of it back at once.
#pragma once

namespace mavu {

using StateReset = void (*)();

// Adds `reset` to those ResetProcessState runs. Returns true, so a holder can
// register from the initialiser of a variable of its own file.
bool RegisterStateReset(StateReset reset);

// Puts every registered piece of process-wide state back to its start value.
void ResetProcessState();

}  // namespace mavu
