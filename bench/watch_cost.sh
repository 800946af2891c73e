#!/usr/bin/env bash
# The idle watcher's figures on X11 (Xvfb) and on sway (the saver through
# Xwayland): wake-ups, CPU time and resident memory over a minute of waiting
# with a threshold of ten minutes, and, three times each, the time from the
# threshold to the saver's window shown and from a key to the saver gone.
# The figures come from the end-to-end test program's disabled suite
# WatchFigures, which starts the desktops headless.
#
#   bench/watch_cost.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" -j "$(nproc)" --target test_e2e > /dev/null
"$build/tests/test_e2e" --gtest_also_run_disabled_tests --gtest_filter='DISABLED_WatchFigures.*' |
  grep -E '^(X11|sway):|SKIPPED|FAILED'
