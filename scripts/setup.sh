#!/usr/bin/env bash
# Installs the Debian packages Mavu32 needs (only those missing) and builds it
# into build/ (or the folder given as $1, with extra CMake options after it).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  libfltk1.3-dev libx11-dev libxext-dev libxfixes-dev libxrandr-dev libxinerama-dev libsdl2-dev
  libjpeg62-turbo-dev libturbojpeg0-dev
  fonts-ipafont-gothic fonts-noto-cjk xdg-utils
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils x11-apps imagemagick libjpeg-turbo-progs sox openbox xscreensaver
  sway xwayland grim xserver-xephyr
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build="${1:-build}"
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
cmake --build "$build" -j "$(nproc)"
