/*
 * Turns the argument after --watch into a number of seconds or an error text; with no argument the
 * default stands.
 */
#include "watcher/watch_options.h"

namespace mavu::watch {

WatchOptions ParseWatchOptions(const std::string* seconds) {
  WatchOptions out;
  if (!seconds) return out;
  const std::string& text = *seconds;
  // Digits only: no sign, no space, no fraction, no leading "0x".
  bool digits = !text.empty() && text.size() <= 6;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  // Six digits at most keep std::stoul from overflowing; leading zeros pass, so "000600" gives
  // 600.
  const unsigned long value = digits ? std::stoul(text) : 0;
  if (!digits || value < 1 || value > kMaxSeconds) {
    out.error = "--watch takes SECONDS, a whole number from 1 to " + std::to_string(kMaxSeconds) + ", not \"" +
                text + "\"";
    return out;
  }
  out.seconds = static_cast<std::uint32_t>(value);
  return out;
}

}  // namespace mavu::watch
