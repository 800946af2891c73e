#!/usr/bin/env bash
# Sets up, builds and runs the saver full-screen on the demo pictures.
# A key, a click or moving the mouse ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cd build/demo
exec ./Mavu32 /s
