// The whole program behind main(): the first argument chooses the mode.
#pragma once

#include <string>
#include <vector>

namespace mavu {

// `args` are the arguments after the program name. Returns the exit code.
int RunProgram(const std::vector<std::string>& args);

}  // namespace mavu
