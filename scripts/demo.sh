#!/usr/bin/env bash
# Installs what building and running the program needs, builds only the
# program and the demo folder (no tests), and runs the saver full-screen on
# the demo pictures. A key, a click or moving the mouse ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --program-only build
cd build/demo
exec ./Mavu32 /s
