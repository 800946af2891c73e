/*
 * Turns the arguments and XSCREENSAVER_WINDOW into one Launch, and the first match wins. The mode
 * table is asked first; its fallback mode means only that the word was no table switch, so the
 * longer options are tried next, then the environment. A word that nothing recognises ends as a
 * plain saver start. Errors are returned, not printed: a kBadUsage Launch carries the text to the
 * caller.
 */
#include "app/launch.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "watcher/watch_options.h"

namespace mavu {

std::optional<unsigned long> ParseWindowId(const std::string& text) {
  // A bare "0x" is too short to count as hex, so it is read as decimal and refused at the 'x'.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return std::nullopt;
  // strtoull would skip blanks, take a sign and stop at the first stray character; checking each
  // character first refuses "-1" and "12ab".
  for (char c : digits) {
    const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!ok) return std::nullopt;
  }
  // strtoull sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  // X resource ids fit in 29 bits; anything past 32 is no window id.
  if (errno != 0 || v == 0 || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<unsigned long>(v);
}

namespace {

Launch Bad(const std::string& error) {
  Launch l;
  l.kind = Launch::Kind::kBadUsage;
  l.error = error;
  return l;
}

Launch InWindow(const std::string& id_text, const std::string& where) {
  const auto id = ParseWindowId(id_text);
  if (!id) return Bad("bad window id \"" + id_text + "\" in " + where);
  Launch l;
  l.kind = Launch::Kind::kWindowId;
  l.window_id = *id;
  return l;
}

bool IsTableSwitch(Mode mode) { return mode != Mode::kSaverUnlessRunning; }

}  // namespace

Launch ParseLaunch(const std::vector<std::string>& args, const char* xscreensaver_window) {
  const std::string first = args.empty() ? "" : args[0];
  Launch table;
  table.mode = ChooseMode(first);
  // The switches of the mode table keep their meaning whatever else is set.
  if (IsTableSwitch(table.mode)) return table;

  const bool env = xscreensaver_window && *xscreensaver_window;
  if (first == "-window-id" || first == "--window-id") {
    // An id on the command line wins over the environment, and a missing one is an error even when
    // the variable is set.
    if (args.size() < 2) return Bad(first + " needs a window id");
    return InWindow(args[1], first);
  }
  if (first == "-root" || first == "--root") {
    // A daemon that made a window for us names it in the environment.
    if (env) return InWindow(xscreensaver_window, "XSCREENSAVER_WINDOW");
    Launch l;
    l.kind = Launch::Kind::kRoot;
    return l;
  }
  if (first == "--watch") {
    // A null pointer tells the parser that no SECONDS was given, which differs from an empty
    // argument.
    const auto options = watch::ParseWatchOptions(args.size() > 1 ? &args[1] : nullptr);
    if (!options.error.empty()) return Bad(options.error);
    Launch l;
    l.kind = Launch::Kind::kWatch;
    l.watch_seconds = options.seconds;
    return l;
  }
  if (first == "-window" || first == "--window") {
    Launch l;
    l.kind = Launch::Kind::kWindowed;
    return l;
  }
  if (env) return InWindow(xscreensaver_window, "XSCREENSAVER_WINDOW");
  return table;
}

}  // namespace mavu
