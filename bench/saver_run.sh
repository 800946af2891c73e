# Shell helpers for the measuring scripts: a private Xvfb, and the real
# Mavu32 copied into a folder with its mavu32.Ini, run in saver mode there.
# Source this file; it sets an EXIT trap that ends what it started.

STARTED_PIDS=""
# The savers come first in the list, so each ends before its X server does.
cleanup() {
  for pid in $STARTED_PIDS; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${WORK_DIRS:-}" ] && rm -rf $WORK_DIRS
}
trap cleanup EXIT INT TERM

# start_xvfb SCREEN: starts Xvfb on a free display; sets DISP and XVFB_PID.
start_xvfb() {
  fifo=$(mktemp -u /tmp/mavu-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$fifo" 2>/dev/null &
  XVFB_PID=$!
  STARTED_PIDS="$STARTED_PIDS $XVFB_PID"
  read -r n <"$fifo"
  rm -f "$fifo"
  DISP=":$n"
}

# start_sway SIZE: a headless sway (no Xwayland) with one output of SIZE
# (WxH), run as the user nobody when this runs as root (sway refuses root);
# sets SWAY_PID, WL_RUNTIME (its XDG_RUNTIME_DIR) and WL_SOCKET.
start_sway() {
  WL_RUNTIME=$(mktemp -d /tmp/mavu-wl.XXXXXX)
  WORK_DIRS="${WORK_DIRS:-} $WL_RUNTIME"
  printf 'output HEADLESS-1 mode %s position 0 0\nxwayland disable\n' "$1" >"$WL_RUNTIME/sway.conf"
  as_session_user=""
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$WL_RUNTIME"
    as_session_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  fi
  $as_session_user env -i PATH=/usr/bin:/bin HOME="$WL_RUNTIME" XDG_RUNTIME_DIR="$WL_RUNTIME" \
    WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$WL_RUNTIME/sway.conf" >/dev/null 2>&1 &
  SWAY_PID=$!
  STARTED_PIDS="$STARTED_PIDS $SWAY_PID"
  for _ in $(seq 100); do
    WL_SOCKET=$(cd "$WL_RUNTIME" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1)
    [ -n "$WL_SOCKET" ] && break
    sleep 0.1
  done
}

# start_wayland_saver FOLDER: runs FOLDER/Mavu32 /s on the sway of
# start_sway, as its user; sets SAVER_PID.
start_wayland_saver() {
  chmod -R a+rX "$1"
  $as_session_user env -i PATH=/usr/bin:/bin HOME="$WL_RUNTIME" XDG_RUNTIME_DIR="$WL_RUNTIME" \
    WAYLAND_DISPLAY="$WL_SOCKET" "$1/Mavu32" /s &
  SAVER_PID=$!
  STARTED_PIDS="$SAVER_PID $STARTED_PIDS"
}

# saver_folder BUILD [--bmp|--bmp200|--none] [EXE]: a new folder with Mavu32
# (BUILD's, or EXE) and a settings file naming ten pictures (12-megapixel JPEGs
# by default, 800 x 600 BMPs with --bmp, 200 x 150 ones with --bmp200, none at
# all with --none); prints its path.
saver_folder() {
  dir=$(mktemp -d /tmp/mavu-run.XXXXXX)
  cp "${3:-$1/Mavu32}" "$dir/Mavu32"
  case "${2:-}" in
    --none) printf '[WAV]\nPath=\nAriNasi=0\n' >"$dir/mavu32.Ini" ;;
    --bmp|--bmp200) "$1/bench/startup_bench" --write-set="$dir" "$2" ;;
    *) "$1/bench/startup_bench" --write-set=/tmp/mavu-startup-bench &&
       cp /tmp/mavu-startup-bench/mavu32.Ini "$dir/" ;;
  esac
  echo "$dir"
}

# start_saver FOLDER DISPLAY: runs FOLDER/Mavu32 /s; sets SAVER_PID.
start_saver() {
  DISPLAY="$2" "$1/Mavu32" /s &
  SAVER_PID=$!
  STARTED_PIDS="$SAVER_PID $STARTED_PIDS"
}

# cpu_ticks PID: user + system time of the whole process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# cpu_ns PID: time on a CPU of all its live threads, in nanoseconds: far
# finer than the 10 ms clock ticks, which a quiet process gathers few of.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{t += $1} END {printf "%d\n", t}'; }

# status_field PID NAME: a number from /proc/PID/status (kB for memory).
status_field() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

# switches PID: voluntary context switches of all its threads, that is the
# times it went to sleep and was woken (preemptions by a busy machine are the
# involuntary ones, left out).
switches() {
  total=0
  for t in /proc/"$1"/task/*; do
    v=$(awk '$1 == "voluntary_ctxt_switches:" {print $2}' "$t/status")
    total=$((total + v))
  done
  echo "$total"
}
