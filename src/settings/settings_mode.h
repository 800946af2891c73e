#pragma once

namespace mavu {

// Runs the settings dialog until it closes. Returns the exit code.
int RunSettingsMode();

}  // namespace mavu
