#!/bin/bash
# How a saver whose picture takes seconds to decode starts and ends: the
# time from its start to its window mapped and black, and from a key sent
# 3 s after the start (while the picture still decodes) to the process's end.
# One picture, WIDTHxHEIGHT of noise, progressive JPEG at quality 90, made
# once with cjpeg (libjpeg-turbo-progs) into /tmp/mavu-slow-start-bench/ and
# reused.
# Usage: bench/slow_start.sh [WIDTHxHEIGHT] MAVU32 [MAVU32 ...]   (default 16384x8192)
# Each binary runs three times under its own Xvfb at 1920x1080.
set -eu
size=16384x8192
if [[ "${1:-}" =~ ^[0-9]+x[0-9]+$ ]]; then size=$1; shift; fi
[ $# -gt 0 ] || { echo "usage: $0 [WIDTHxHEIGHT] MAVU32 [MAVU32 ...]" >&2; exit 2; }
. "$(dirname "$0")/saver_run.sh"
cache=/tmp/mavu-slow-start-bench
picture=$cache/noise-$size.jpg
mkdir -p "$cache"
if [ ! -s "$picture" ]; then
  w=${size%x*} h=${size#*x}
  { printf 'P6\n%d %d\n255\n' "$w" "$h"; head -c $((w * h * 3)) /dev/urandom; } |
    cjpeg -quality 90 -progressive >"$picture.part"
  mv "$picture.part" "$picture"
fi

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The centre pixel of the screen, as ImageMagick's text output gives it.
centre_is_black() {
  DISPLAY=$DISP import -window root -crop 1x1+960+540 txt:- 2>/dev/null | grep -q '#000000'
}

for exe in "$@"; do
  for run in 1 2 3; do
    start_xvfb 1920x1080x24
    # A white root, so that black is the saver's.
    DISPLAY=$DISP xsetroot -solid white 2>/dev/null || true
    folder=$(mktemp -d /tmp/mavu-slow-start.XXXXXX)
    WORK_DIRS="${WORK_DIRS:-} $folder"
    cp "$exe" "$folder/Mavu32"
    printf '[WAV]\nAriNasi=0\n[BMP1]\nFname=%s\nMvType=8\nKasa=1\n' "$picture" >"$folder/mavu32.Ini"
    t0=$(now_ms)
    DISPLAY=$DISP "$folder/Mavu32" /s 2>/dev/null &
    saver=$!
    mapped=""
    black=""
    # Watches the window until `until` ms after the start or the saver's end.
    watch() {
      while [ $(( $(now_ms) - t0 )) -lt "$1" ] && kill -0 "$saver" 2>/dev/null; do
        if [ -z "$mapped" ] && DISPLAY=$DISP xdotool search --onlyvisible --class TfrMavu >/dev/null 2>&1; then
          mapped=$(( $(now_ms) - t0 ))
        fi
        if [ -n "$mapped" ] && [ -z "$black" ] && centre_is_black; then black=$(( $(now_ms) - t0 )); fi
        [ -n "$2" ] && [ -n "$black" ] && return
        sleep 0.01
      done
    }
    watch 3000 ""
    tk=$(now_ms)
    DISPLAY=$DISP xdotool key shift
    watch 33000 ""
    if kill -0 "$saver" 2>/dev/null; then
      end="not heard in 30 s"
      DISPLAY=$DISP xdotool key shift
      sleep 1
      kill "$saver" 2>/dev/null || true
    else
      end="$(( $(now_ms) - tk )) ms"
    fi
    wait "$saver" && code=0 || code=$?
    echo "$(basename "$(dirname "$exe")")/$(basename "$exe") run $run: mapped ${mapped:-never} ms, black ${black:-never} ms, key at $(( tk - t0 )) ms -> end ${end} (exit $code)"
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  done
done
