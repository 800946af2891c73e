#!/bin/sh
# Whole-system cost of the saver's frames on Wayland against X11: the CPU
# time of the real Mavu32 and of its compositor (headless sway, pixman) or X
# server (Xvfb) together, from /proc (schedstat, in ns), with ten masked
# 200 x 150 sprites, at each screen size (default 1280x720 and 3840x2160),
# over SECONDS (default 40). All four run side by side and are measured over
# the same seconds (see system_cost.sh for why). Printed: each one's cost,
# the Wayland total at each size against the first size's, and the saver's
# own cost on Wayland against its cost on X11 at the same size.
# With ROUNDS=N this is done N times and the medians of the ratios printed.
# Usage: [ROUNDS=N] bench/wayland_cost.sh [BUILD_DIR] [SECONDS] [SIZE...]
#   BUILD_DIR needs -DMAVU_BENCH=ON (it writes the pictures).
set -eu
BUILD=$(cd "${1:-build}" && pwd)
SECS=${2:-40}
[ $# -gt 2 ] && shift 2 || set --
SIZES=${*:-1280x720 3840x2160}
. "$(dirname "$0")/saver_run.sh"
ROUNDS=${ROUNDS:-1}

# measure: for each size a saver on its own sway and one under its own Xvfb,
# all at once; sets COSTS to "wl_saver:sway:x_saver:xvfb" for each size.
measure() {
  pids=""
  for size in $SIZES; do
    dir=$(saver_folder "$BUILD" --bmp200)
    WORK_DIRS="${WORK_DIRS:-} $dir"
    start_sway "$size"
    start_wayland_saver "$dir"
    wl="$SAVER_PID:$SWAY_PID"
    dir=$(saver_folder "$BUILD" --bmp200)
    WORK_DIRS="${WORK_DIRS:-} $dir"
    start_xvfb "${size}x24"
    start_saver "$dir" "$DISP"
    pids="$pids $wl:$SAVER_PID:$XVFB_PID"
  done
  sleep 5
  before=""
  for p in $pids; do
    for q in $(echo "$p" | tr ':' ' '); do before="$before $(cpu_ns "$q")"; done
  done
  sleep "$SECS"
  COSTS=""
  set -- $before
  for p in $pids; do
    c=""
    for q in $(echo "$p" | tr ':' ' '); do c="$c:$(($(cpu_ns "$q") - $1))"; shift; done
    COSTS="$COSTS ${c#:}"
  done
  for pid in $STARTED_PIDS; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  STARTED_PIDS=""
}

size_ratios=""
saver_ratios=""
for round in $(seq "$ROUNDS"); do
  [ "$ROUNDS" -eq 1 ] || echo "round $round"
  measure
  first=""
  set -- $COSTS
  for size in $SIZES; do
    row=$(echo "$1" | tr ':' ' '); shift
    set -- $row "$@"
    ws=$1 sw=$2 xs=$3 xv=$4; shift 4
    [ -n "$first" ] || first=$((ws + sw))
    awk -v size="$size" -v ws="$ws" -v sw="$sw" -v xs="$xs" -v xv="$xv" -v f="$first" -v secs="$SECS" 'BEGIN {
      printf "%-10s Wayland: saver %6.1f ms + sway %6.1f ms = %6.1f ms (%.2fx the first size)   X11: saver %6.1f ms + Xvfb %6.1f ms = %6.1f ms   saver Wayland/X11 %.2f\n",
             size, ws / 1e6, sw / 1e6, (ws + sw) / 1e6, (f > 0 ? (ws + sw) / f : 0), xs / 1e6, xv / 1e6, (xs + xv) / 1e6,
             (xs > 0 ? ws / xs : 0)
    }'
    last_total=$((ws + sw)) last_saver=$(awk -v a="$ws" -v b="$xs" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
  done
  size_ratios="$size_ratios $(awk -v t="$last_total" -v f="$first" 'BEGIN { printf "%.3f", (f > 0 ? t / f : 0) }')"
  saver_ratios="$saver_ratios $last_saver"
done
median() {
  echo "$1" | tr ' ' '\n' | sed '/^$/d' | sort -n |
    awk -v what="$2" '{ r[NR] = $1 } END { m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
                                            printf "%s over %d rounds: median %.2f (%.2f-%.2f)\n", what, NR, m, r[1], r[NR] }'
}
if [ "$ROUNDS" -gt 1 ]; then
  median "$size_ratios" "Wayland, last size / first size"
  median "$saver_ratios" "saver at the last size, Wayland / X11"
fi
