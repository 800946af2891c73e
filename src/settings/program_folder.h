// The folder of the running program: the settings file may lie there (see
// settings_place.h), and the help file does.
#pragma once

#include <string>

namespace mavu {

// The folder of the running executable, with a trailing '/'.
std::string ExecutableFolder();
// Makes ExecutableFolder answer `folder` (empty: the real one). For tests,
// which keep their settings files in folders of their own; ResetProcessState
// puts the real one back.
void OverrideExecutableFolder(const std::string& folder);

}  // namespace mavu
