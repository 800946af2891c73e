#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and end-to-end tests with
# warnings as errors, the Debian package (built as the demo's build is,
# checked with lintian, installed and purged), the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets under libFuzzer, and the
# program and unit tests cross-built for arm64 and run under qemu-user.
#
# Each stage is a function stage_<name>; the list at the bottom runs them in
# order (or only those named on the command line: scripts/test.sh asan fuzz)
# and prints each one's time, wall clock and CPU, and a summary at the end.
# The fuzz and arm64 stages run beside the rest once the build stage has
# compiled (see start_beside), when the build stage is among those run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

stage_build() {  # build (warnings are errors) and test
  scripts/setup.sh build -DMAVU_WERROR=ON
  (cd build && ctest --output-on-failure -j "$jobs" -L unit)
  start_beside
  (cd build && ctest --output-on-failure -j "$jobs" -LE 'unit|fuzz')
}

# The package is built the way demo.sh builds the program (setup.sh
# --program-only: the program alone, in large units), so this stage also
# checks the demo's build.
stage_package() {  # Debian package: build, lintian, install, check, purge
  scripts/test_package.sh build-package
}

stage_asan() {  # sanitizer build and test
  # In large units: the build stage has already compiled every file on its own.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMAVU_WERROR=ON -DMAVU_SANITIZE=ON -DMAVU_UNITY=ON \
    > /dev/null
  cmake --build build-asan -j "$jobs"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$jobs" -LE fuzz)
}

stage_fuzz() {  # fuzz targets (clang, libFuzzer)
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVU_WERROR=ON \
    -DMAVU_FUZZ=ON -DMAVU_TESTS=ON > /dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  (cd build-fuzz && ctest --output-on-failure -j "$jobs" -L fuzz)
}

stage_arm64() {  # arm64: cross build, unit tests under qemu-user
  scripts/test_arm64.sh build-arm64
}

stages=(build package asan fuzz arm64)
(($#)) && stages=("$@")

# The CPU seconds (user and system) of the finished child processes of the
# shell PID (this script, or the one running the stages beside).
child_cpu() {
  local st
  read -r -a st < "/proc/$1/stat"
  echo $(((st[15] + st[16]) / $(getconf CLK_TCK)))
}

# run_stage NAME: runs stage NAME and appends its time to $times.
run_stage() {
  local t0=$SECONDS shell=$BASHPID c0
  c0="$(child_cpu "$shell")"
  echo "== $1"
  "stage_$1"
  local line
  line="$(printf '%-8s %5d s wall %6d s CPU%s' "$1" $((SECONDS - t0)) $(($(child_cpu "$shell") - c0)) "${where:-}")"
  echo "== $line"
  echo "$line" >> "$times"
}

# The stages that run beside the others: the end-to-end tests run one at a
# time and mostly wait on their desktops, which leaves the CPU idle. These
# stages take it, at the lowest priority, so that the tests and compiles
# in front keep the CPU whenever they want it. They start once the build
# stage's unit tests have passed, when the build stage is among those run,
# one after the other; their output is printed when they have all ended.
# The package stage stays in front: it installs the program for the whole
# system, autostart entry and user service included, which the desktops of
# the end-to-end tests would see.
beside=()
if [[ " ${stages[*]} " == *" build "* ]]; then
  rest=()
  for s in "${stages[@]}"; do
    case "$s" in fuzz|arm64) beside+=("$s") ;; *) rest+=("$s") ;; esac
  done
  stages=("${rest[@]}")
fi
work="$(mktemp -d)"
times="$work/times"
beside_pid=""
trap '[ -z "$beside_pid" ] || kill -- -"$beside_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

start_beside() {
  ((${#beside[@]})) || return 0
  echo "== ${beside[*]}: beside the rest (output at the end)"
  # A process group of its own, so that a failure in front ends it all.
  set -m
  (
    renice -n 19 -p "$BASHPID" > /dev/null
    where="  (beside)"
    for s in "${beside[@]}"; do run_stage "$s"; done
  ) > "$work/beside.log" 2>&1 &
  beside_pid=$!
  set +m
}

start=$SECONDS
for s in "${stages[@]}"; do run_stage "$s"; done
if [ -n "$beside_pid" ]; then
  status=0
  wait "$beside_pid" || status=$?
  beside_pid=""
  echo "== the stages beside: ${beside[*]}"
  cat "$work/beside.log"
  ((status == 0)) || { echo "== the stages beside failed (exit $status)"; exit "$status"; }
fi
echo "== stage times"
sed 's/^/   /' "$times"
echo "   total    $((SECONDS - start)) s wall"
