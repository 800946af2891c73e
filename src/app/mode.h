// The program's mode, chosen from the first command-line argument alone.
#pragma once

#include <string>

namespace mavu {

enum class Mode {
  kSettings,            // "/c" or "-c", and anything starting with them
  kSaver,               // exactly "/s" or "-s": a saver, even beside a running one
  kExit,                // exactly "/p" or "-p": end at once
  kSaverUnlessRunning,  // anything else: a saver, unless a saver window exists
};

// Case-sensitive, checked in this order. `first_arg` is empty when the
// program got no argument.
Mode ChooseMode(const std::string& first_arg);

// The saver window's class, which the single-instance test looks for.
inline constexpr const char* kSaverWindowClass = "TfrMavu";
// The selection a saver started without a switch (or with "/s") holds on the
// display while it runs, so that savers started at once do not all come up.
inline constexpr const char* kSaverSelection = "MAVU32_SAVER";

}  // namespace mavu
