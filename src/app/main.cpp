// Mavu32: a picture screen saver. The first argument chooses the mode: the
// settings dialog, the saver, or an immediate end.
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/runtime/leak_suppressions.h"

int main(int argc, char** argv) { return mavu::RunProgram(std::vector<std::string>(argv + 1, argv + argc)); }
