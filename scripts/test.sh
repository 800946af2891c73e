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
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

stage_build() {  # build (warnings are errors) and test
  scripts/setup.sh build -DMAVU_WERROR=ON
  (cd build && ctest --output-on-failure -j "$jobs" -LE fuzz)
}

# The package is built the way demo.sh builds the program (setup.sh
# --program-only: the program alone, in large units), so this stage also
# checks the demo's build.
stage_package() {  # Debian package: build, lintian, install, check, purge
  scripts/test_package.sh build-package
}

stage_asan() {  # sanitizer build and test
  # The parts in large units (the tests file by file): the build stage has
  # already compiled every file on its own.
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

# The CPU seconds (user and system) of this script's finished child processes.
child_cpu() {
  local st
  read -r -a st < /proc/$$/stat
  echo $(((st[15] + st[16]) / $(getconf CLK_TCK)))
}

summary=()
start=$SECONDS
for s in "${stages[@]}"; do
  echo "== $s"
  t0=$SECONDS c0="$(child_cpu)"
  "stage_$s"
  line="$(printf '%-8s %5d s wall %6d s CPU' "$s" $((SECONDS - t0)) $(($(child_cpu) - c0)))"
  echo "== $line"
  summary+=("$line")
done
echo "== stage times"
printf '   %s\n' "${summary[@]}"
echo "   total    $((SECONDS - start)) s wall"
