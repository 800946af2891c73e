#include "app/program.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/launch.h"
#include "app/saver_mode.h"
#include "app/settings_mode.h"
#include "watcher/watch_run.h"

namespace mavu {

int RunProgram(const std::vector<std::string>& args) {
  const Launch launch = ParseLaunch(args, std::getenv("XSCREENSAVER_WINDOW"));
  // Xlib converts window titles to the locale's encoding. Only the character
  // type: numbers in the settings file keep their C form. The watcher shows
  // no text and stays in the C locale, which keeps it smaller while it waits.
  if (launch.kind != Launch::Kind::kWatch) std::setlocale(LC_CTYPE, "");
  switch (launch.kind) {
    case Launch::Kind::kBadUsage:
      std::fprintf(stderr, "Mavu32: %s\n", launch.error.c_str());
      // A bad SECONDS is a usage error of the watcher, as its unit's
      // restart rule expects; the saver's own errors keep their code.
      return !args.empty() && args[0] == "--watch" ? 2 : 1;
    case Launch::Kind::kWatch:
      return watch::RunWatch(launch.watch_seconds, "/proc/self/exe");
    case Launch::Kind::kTable:
      if (launch.mode == Mode::kExit) return 0;
      if (launch.mode == Mode::kSettings) return RunSettingsMode();
      return RunSaverMode(launch);
    default:
      return RunSaverMode(launch);
  }
}

}  // namespace mavu
