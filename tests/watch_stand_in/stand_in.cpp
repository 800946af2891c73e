// The watcher with a stand-in for the saver, for desktops where the saver's
// pixels do not matter to a test (or where, without X11, the saver could
// not show): `--watch SECONDS` is the real watcher, and the "/s" it starts
// is this same program waiting quietly for SIGTERM, as the saver would.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "watcher/watch_options.h"
#include "watcher/watch_run.h"

namespace {

int StandInSaver() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  int sig = 0;
  sigwait(&ending, &sig);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "/s") return StandInSaver();
  if (first != "--watch") {
    std::fprintf(stderr, "usage: %s --watch [SECONDS] | /s\n", argv[0]);
    return 2;
  }
  const std::string seconds = argc > 2 ? argv[2] : "";
  const auto options = mavu::watch::ParseWatchOptions(argc > 2 ? &seconds : nullptr);
  if (!options.error.empty()) {
    std::fprintf(stderr, "Mavu32: %s\n", options.error.c_str());
    return 2;
  }
  return mavu::watch::RunWatch(options.seconds, "/proc/self/exe");
}
