#!/bin/sh
# Whole-system cost of the saver's frames: the CPU time of the real Mavu32 and
# of its X server (Xvfb) together, from /proc (schedstat, in ns), with ten masked 200 x 150
# sprites, at each screen size (default 1280x720 and 3840x2160), over SECONDS
# (default 40), and the ratio of each size's cost to the first's.
# The sizes run side by side, each saver under an X server of its own, and are
# measured over the same seconds: on a shared virtual machine the cost of a
# wake-up drifts by a quarter within minutes, which moved the ratio of sizes
# measured one after the other by as much. With ROUNDS=N in the environment
# this is done N times and the median of the last size's ratios is printed.
# With APART=1 the sizes are measured one after the other instead.
# Usage: [ROUNDS=N] [APART=1] bench/system_cost.sh [BUILD_DIR] [SECONDS] [EXE] [SIZE...]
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
APART=${APART:-0}

# measure SIZE...: a saver under an X server of its own for each size, all
# running at once; after the start-up and the first, whole frames, sets COSTS
# to "saver_ns:xserver_ns" for each size over the same SECS seconds.
measure() {
  pids=""
  for size in "$@"; do
    dir=$(saver_folder "$BUILD" --bmp200 "$EXE")
    WORK_DIRS="${WORK_DIRS:-} $dir"
    start_xvfb "${size}x24"
    start_saver "$dir" "$DISP"
    pids="$pids $SAVER_PID:$XVFB_PID"
  done
  sleep 5
  before=""
  for p in $pids; do before="$before $(cpu_ns "${p%%:*}") $(cpu_ns "${p##*:}")"; done
  sleep "$SECS"
  COSTS=""
  set -- $before
  for p in $pids; do
    COSTS="$COSTS $(($(cpu_ns "${p%%:*}") - $1)):$(($(cpu_ns "${p##*:}") - $2))"
    shift 2
  done
  for p in $pids; do
    kill "${p%%:*}" && wait "${p%%:*}" 2>/dev/null || true
    kill "${p##*:}" && wait "${p##*:}" 2>/dev/null || true
  done
}

ratios=""
for round in $(seq "$ROUNDS"); do
  [ "$ROUNDS" -eq 1 ] || echo "round $round"
  if [ "$APART" = 1 ]; then
    costs=""
    for size in $SIZES; do measure "$size"; costs="$costs$COSTS"; done
  else
    measure $SIZES
    costs=$COSTS
  fi
  first=""
  set -- $costs
  for size in $SIZES; do
    s=${1%%:*}; x=${1##*:}; total=$((s + x)); shift
    [ -n "$first" ] || first=$total
    awk -v size="$size" -v s="$s" -v x="$x" -v t="$total" -v f="$first" -v secs="$SECS" 'BEGIN {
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
