#!/usr/bin/env bash
# Builds the program and its unit tests for 64-bit ARM with Debian's cross
# toolchain and runs the unit tests under qemu-user, so that a change that
# breaks the arm64 build or its results fails here. Installs what it needs:
# the cross compiler, qemu-user and the arm64 development packages beside the
# host's (multiarch). Release without debug information, and only the
# program and the unit tests (no end-to-end tests, benchmarks or fuzz
# targets), to keep the stage short. The build folder is $1 (build-arm64).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-arm64}"
jobs="$(nproc)"

arm64_dev=(
  libfltk1.3-dev libx11-dev libxext-dev libxfixes-dev libxft-dev libxrandr-dev libxinerama-dev libsdl2-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libfontconfig-dev libgtest-dev libxtst-dev
  libsystemd-dev libxss-dev libwayland-dev
)
packages=(g++-aarch64-linux-gnu qemu-user cmake make "${arm64_dev[@]/%/:arm64}")

# The arm64 packages install beside the host's once dpkg knows the
# architecture (apt-get reads its package lists at the update).
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
. scripts/install_missing.sh
dpkg --print-foreign-architectures | grep -qx arm64 || with_package_lock $sudo dpkg --add-architecture arm64
install_missing "${packages[@]}"

# -O2 as in the host's build (GCC 12 at -O3 warns falsely inside std::string);
# the parts in large units as the demo builds them, which is quicker here too.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMAVU_WERROR=ON -DMAVU_UNITY=ON > /dev/null
cmake --build "$build" -j "$jobs" --target Mavu32 mavu32-xscreensaver test_platform test_sprites \
  test_settings test_saver test_dialog test_watcher test_app test_xscreensaver
# The unit tests need no display: none is offered to them.
(cd "$build" && env -u DISPLAY ctest --output-on-failure -j "$jobs" -L unit)
