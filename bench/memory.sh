#!/bin/sh
# Resident memory of the real Mavu32 under Xvfb at 1920 x 1080 with ten
# 12-megapixel JPEGs, sampled every INTERVAL seconds (default 30) for SECONDS
# (default 600): VmRSS now and VmHWM, the peak so far (start-up included).
# The limit is 1.1 x (the pictures at 4 bytes a pixel + the surface) + 40 MB.
# Usage: bench/memory.sh [BUILD_DIR] [SECONDS] [INTERVAL]   (needs -DMAVU_BENCH=ON)
set -eu
BUILD=$(cd "${1:-build}" && pwd)
SECS=${2:-600}
STEP=${3:-30}
. "$(dirname "$0")/saver_run.sh"

dir=$(saver_folder "$BUILD")
WORK_DIRS="$dir"
start_xvfb 1920x1080x24
start_saver "$dir" "$DISP"
limit_kb=$(awk 'BEGIN { printf "%d", (1.1 * (10 * 4000 * 3000 * 4 + 1920 * 1080 * 4) + 40e6) / 1024 }')
echo "limit: $limit_kb kB"
sleep "$STEP"
first=""
t=0
while [ "$t" -le "$SECS" ]; do
  rss=$(status_field "$SAVER_PID" VmRSS); hwm=$(status_field "$SAVER_PID" VmHWM)
  [ -z "$first" ] && first=$rss
  echo "t=${t}s VmRSS=${rss} kB VmHWM=${hwm} kB"
  [ "$t" -ge "$SECS" ] && break
  sleep "$STEP"; t=$((t + STEP))
done
awk -v r="$rss" -v h="$hwm" -v f="$first" -v l="$limit_kb" 'BEGIN {
  printf "VmRSS %d kB = %.3f of the limit; peak VmHWM %d kB = %.3f of the limit; growth over the run %+d kB\n", r, r / l, h, h / l, r - f
}'
