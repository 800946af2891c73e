#!/bin/sh
# Whole-system cost of the saver's frames: the CPU time of the real Mavu32 and
# of its X server (Xvfb) together, from /proc (schedstat, in ns), with ten masked 200 x 150
# sprites, at each screen size in turn (default 1280x720 and 3840x2160), over
# SECONDS each (default 40), and the ratio of each size's cost to the first's.
# With ROUNDS=N in the environment the sizes are measured N times in turn and
# the median of the last size's ratios is printed: a single round moves by
# about 15% on a shared machine.
# Usage: [ROUNDS=N] bench/system_cost.sh [BUILD_DIR] [SECONDS] [EXE] [SIZE...]
#   BUILD_DIR needs -DMAVU_BENCH=ON (it writes the pictures); EXE is the program
#   measured (BUILD_DIR/Mavu32 by default), so that another build can be compared.
set -eu
BUILD=$(cd "${1:-build}" && pwd)
SECS=${2:-40}
EXE=${3:-$BUILD/Mavu32}
[ $# -gt 3 ] && shift 3 || set --
SIZES=${*:-1280x720 3840x2160}
. "$(dirname "$0")/saver_run.sh"

ROUNDS=${ROUNDS:-1}
ratios=""
for round in $(seq "$ROUNDS"); do
  [ "$ROUNDS" -eq 1 ] || echo "round $round"
  first=""
  for size in $SIZES; do
    dir=$(saver_folder "$BUILD" --bmp200 "$EXE")
    WORK_DIRS="${WORK_DIRS:-} $dir"
    start_xvfb "${size}x24"; xvfb=$XVFB_PID
    start_saver "$dir" "$DISP"; saver=$SAVER_PID
    sleep 5  # past the start-up and the first, whole frames
    s0=$(cpu_ns "$saver"); x0=$(cpu_ns "$xvfb")
    sleep "$SECS"
    s1=$(cpu_ns "$saver"); x1=$(cpu_ns "$xvfb")
    kill "$saver" && wait "$saver" 2>/dev/null || true
    kill "$xvfb" && wait "$xvfb" 2>/dev/null || true
    total=$((s1 - s0 + x1 - x0))
    [ -n "$first" ] || first=$total
    awk -v size="$size" -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v t="$total" -v f="$first" \
        -v secs="$SECS" 'BEGIN {
      printf "%-10s saver %7.1f ms + X server %7.1f ms = %7.1f ms of CPU in %d s (%.2f%% of one core), %.2fx the first size\n",
             size, s / 1e6, x / 1e6, t / 1e6, secs, 100 * t / 1e9 / secs, (f > 0 ? t / f : 0)
    }'
  done
  ratios="$ratios $(awk -v t="$total" -v f="$first" 'BEGIN { printf "%.3f", (f > 0 ? t / f : 0) }')"
done
if [ "$ROUNDS" -gt 1 ]; then
  echo "$ratios" | tr ' ' '\n' | sed '/^$/d' | sort -n |
    awk '{ r[NR] = $1 } END { m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
                              printf "last size / first size over %d rounds: median %.2fx (%.2f-%.2f)\n", NR, m, r[1], r[NR] }'
fi
