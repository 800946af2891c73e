#!/usr/bin/env bash
# Times the demo from a fresh clone: clones this repository's committed state
# into a temporary folder, runs scripts/demo.sh there on a private Xvfb and
# reports the seconds until the first saver window (class TfrMavu) appears,
# then ends the saver. Packages that demo.sh installs are taken as present, so
# the figure is the build from nothing plus the start. ccache is switched off,
# so nothing built earlier is reused.
#
#   bench/demo_time.sh [limit-seconds]    (default limit 60; exit 1 above it)
set -euo pipefail
limit="${1:-60}"
repo="$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)"
branch="$(git -C "$repo" rev-parse --abbrev-ref HEAD)"
for tool in Xvfb xdotool git; do
  command -v "$tool" > /dev/null || { echo "demo_time: $tool is missing" >&2; exit 2; }
done

tmp="$(mktemp -d)"
xvfb_pid="" demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

git clone -q --branch "$branch" "$repo" "$tmp/mavu32"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$tmp/display" 2> /dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$tmp/display")"

load=$(cut -d' ' -f1 /proc/loadavg)
start=$(date +%s%N)
CCACHE_DISABLE=1 "$tmp/mavu32/scripts/demo.sh" > "$tmp/demo.log" 2>&1 &
demo_pid=$!
shown=""
while kill -0 "$demo_pid" 2> /dev/null; do
  if xdotool search --class TfrMavu > /dev/null 2>&1; then
    shown=$(date +%s%N)
    break
  fi
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "demo_time: the demo ended without a saver window" >&2
  cat "$tmp/demo.log" >&2
  exit 1
fi
seconds=$(awk -v ns=$((shown - start)) 'BEGIN { printf "%.1f", ns / 1e9 }')
# The CPU time it took: demo.sh became the saver by exec, and its reaped
# children (the package check, CMake, the compilers) count in its own
# cutime/cstime. On a busy machine this, over the number of cores, tells
# more than the wall time.
cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.1f", ($12 + $13 + $14 + $15) / hz }' \
      "/proc/$demo_pid/stat")
xdotool key Escape
wait "$demo_pid" || true
demo_pid=""
echo "first saver window $seconds s after demo.sh started in a fresh clone (limit $limit s)"
echo "CPU time until then: $cpu s on $(nproc) cores; load average before: $load"
awk -v s="$seconds" -v l="$limit" 'BEGIN { exit !(s <= l) }'
