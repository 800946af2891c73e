#!/usr/bin/env bash
# Installs the Debian packages Mavu32 needs (only those missing) and builds it
# into build/ (or the folder given first, with extra CMake options after it).
#
#   scripts/setup.sh [--program-only] [build-folder [cmake options...]]
#
# By default it installs what building and running the program needs plus
# what the tests, benchmarks and fuzz targets need, and builds everything.
# With --program-only it installs only the first list and builds only the
# program and the demo folder, without the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building the program and running it (the saver and its settings dialog).
program_packages=(
  cmake g++ make pkg-config
  libfltk1.3-dev libx11-dev libxext-dev libxfixes-dev libxft-dev libxrandr-dev libxinerama-dev libsdl2-dev
  libjpeg62-turbo-dev
  libsystemd-dev libxss-dev libwayland-dev wayland-protocols plasma-wayland-protocols
  fonts-ipafont-gothic xdg-utils
)
# The tests (unit and end-to-end under Xvfb, with a window manager and a real
# screen-saver daemon), the benchmarks, the fuzz targets and the Debian package.
test_packages=(
  googletest libgtest-dev libbenchmark-dev libturbojpeg0-dev
  fonts-noto-cjk
  libxtst-dev xvfb xdotool x11-utils x11-apps imagemagick libjpeg-turbo-progs sox openbox xscreensaver
  sway xwayland grim xserver-xephyr
  dbus-daemon dbus-bin wtype kwin-wayland qtwayland5 libkf5idletime5 powerdevil mutter gnome-session-bin
  gnome-settings-daemon systemd man-db desktop-file-utils
  clang libclang-rt-14-dev
  dpkg-dev lintian desktop-file-utils
)

program_only=0
if [ "${1:-}" = "--program-only" ]; then
  program_only=1
  shift
fi
packages=("${program_packages[@]}")
((program_only)) || packages+=("${test_packages[@]}")

. scripts/install_missing.sh
install_missing "${packages[@]}"

# ccache, when the machine has it, makes rebuilds cheap; it is not required.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache > /dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
  # The test programs precompile GoogleTest's header; ccache caches the files
  # that use it only with these.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
fi

build="${1:-build}"
shift || true
if ((program_only)); then
  # The same optimisation without debug information, which costs about a
  # third of the compile time, and each part compiled in a few large units,
  # which parse the library headers once instead of once a file: together
  # less than half the compile time of a build from nothing.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DMAVU_TESTS=OFF -DMAVU_UNITY=ON "$@" > /dev/null
  cmake --build "$build" -j "$(nproc)" --target Mavu32 demo
else
  # File by file, so that a change rebuilds only its own file.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVU_TESTS=ON -DMAVU_UNITY=OFF "$@" > /dev/null
  cmake --build "$build" -j "$(nproc)"
fi
