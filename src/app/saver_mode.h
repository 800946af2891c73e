#pragma once

namespace mavu {

// Runs the saver full-screen until it closes. `unless_running`: end at once
// when a saver window already exists. Returns the exit code.
int RunSaverMode(bool unless_running);

}  // namespace mavu
