#!/bin/sh
# Runs startup_bench with a private Xvfb at 1920 x 1080, so the real-binary
# cross-check (spawn to window mapped) runs too. Extra arguments go to the
# benchmark program.
# Usage: bench/startup.sh [BUILD_DIR] [benchmark options]   (needs -DMAVU_BENCH=ON)
set -eu
BUILD=$(cd "${1:-build}" && pwd)
[ $# -gt 0 ] && shift
. "$(dirname "$0")/saver_run.sh"
start_xvfb 1920x1080x24
DISPLAY=$DISP "$BUILD/bench/startup_bench" "$@"
