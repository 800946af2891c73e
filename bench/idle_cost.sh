#!/bin/sh
# Idle cost of the saver: CPU time and wake-ups of the real Mavu32 under Xvfb
# at 1920 x 1080 with ten masked 800 x 600 sprites, over SECONDS (default 60),
# against the floor: the same program with no pictures (no frame timer), in
# its own Xvfb at the same time.
# Usage: bench/idle_cost.sh [BUILD_DIR] [SECONDS]   (BUILD_DIR needs -DMAVU_BENCH=ON)
set -eu
BUILD=$(cd "${1:-build}" && pwd)
SECS=${2:-60}
. "$(dirname "$0")/saver_run.sh"

busy=$(saver_folder "$BUILD" --bmp)
idle=$(saver_folder "$BUILD" --none)
WORK_DIRS="$busy $idle"
start_xvfb 1920x1080x24; start_saver "$busy" "$DISP"; busy_pid=$SAVER_PID; busy_x=$DISP
start_xvfb 1920x1080x24; start_saver "$idle" "$DISP"; idle_pid=$SAVER_PID
sleep 5  # past the start-up and the first frames

hz=$(getconf CLK_TCK)
b0=$(cpu_ticks "$busy_pid"); i0=$(cpu_ticks "$idle_pid")
bs0=$(switches "$busy_pid"); is0=$(switches "$idle_pid")
sleep "$SECS"
b1=$(cpu_ticks "$busy_pid"); i1=$(cpu_ticks "$idle_pid")
bs1=$(switches "$busy_pid"); is1=$(switches "$idle_pid")
threads=$(status_field "$busy_pid" Threads)

awk -v b=$((b1 - b0)) -v i=$((i1 - i0)) -v hz="$hz" -v s="$SECS" -v bw=$((bs1 - bs0)) \
    -v iw=$((is1 - is0)) -v th="$threads" -v x="$busy_x" 'BEGIN {
  bp = 100 * b / hz / s; ip = 100 * i / hz / s
  printf "saver, ten masked sprites: %.2f%% of one core (%d ticks in %d s), %d wake-ups (%.1f/s), %d thread(s)\n", bp, b, s, bw, bw / s, th
  printf "floor, no pictures:        %.2f%% of one core (%d ticks), %d wake-ups\n", ip, i, iw
  printf "ratio to the floor: %s; limit 2%% of one core: %s\n", (i > 0 ? sprintf("%.1f", b / i) : "floor below one tick"), (bp < 2 ? "met" : "NOT met")
}'
