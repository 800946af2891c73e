// The watcher's command line: `--watch [SECONDS]`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mavu::watch {

inline constexpr std::uint32_t kDefaultSeconds = 600;
// The X server keeps its screen-saver time in 16 bits of seconds.
inline constexpr std::uint32_t kMaxSeconds = 32767;

struct WatchOptions {
  std::uint32_t seconds = kDefaultSeconds;
  std::string error;  // set when SECONDS is not a whole number from 1 to kMaxSeconds
};

// `seconds` is the argument after --watch, or null when there is none.
WatchOptions ParseWatchOptions(const std::string* seconds);

}  // namespace mavu::watch
