#!/usr/bin/env bash
# Runs one window script as a ctest test (tests/CMakeLists.txt, label "window"):
#   tools/window_demo/ctest_window.sh SCRIPT GAME OUT_DIR
# Exits 77, which ctest counts as skipped, only where no real window can be made and clicked
# here (xvfb-run or xdotool missing); every other failure is the script's own.
set -euo pipefail
script=$1 game=$2 out=$3
for program in xvfb-run xdotool; do
  if ! command -v "$program" >/dev/null; then
    echo "skipped: $program is not installed (./dev installs packages.txt)"
    exit 77
  fi
done
mkdir -p "$out"
# SDL's software renderer, presenting through XShm: under Xvfb SDL would otherwise draw with
# OpenGL on llvmpipe, whose threads starve on a busy machine (with both cores taken the pause
# road ran past two minutes; with this it takes its usual 22 s).
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}
export SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION:-0}
exec "$script" --game "$game" --out "$out"
