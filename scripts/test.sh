#!/usr/bin/env bash
# Sets up, builds and runs every test: the demo's build, unit and end-to-end tests with
# warnings as errors, the Debian package (built, checked with lintian,
# installed and purged), the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets under libFuzzer, and the
# program and unit tests cross-built for arm64 and run under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

echo "== the demo's build (the program alone, in large units, as demo.sh builds it)"
scripts/setup.sh --program-only build-demo -DMAVU_WERROR=ON

echo "== build (warnings are errors) and test"
scripts/setup.sh build -DMAVU_WERROR=ON
(cd build && ctest --output-on-failure -j "$jobs" -LE fuzz)

echo "== Debian package: build, lintian, install, check, purge"
scripts/test_package.sh build-package

echo "== sanitizer build and test"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMAVU_WERROR=ON -DMAVU_SANITIZE=ON > /dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" -LE fuzz)

echo "== fuzz targets (clang, libFuzzer)"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVU_WERROR=ON \
  -DMAVU_FUZZ=ON -DMAVU_TESTS=ON > /dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
(cd build-fuzz && ctest --output-on-failure -L fuzz)

echo "== arm64: cross build, unit tests under qemu-user"
scripts/test_arm64.sh build-arm64
