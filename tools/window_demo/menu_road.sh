#!/usr/bin/env bash
# Walks the menu road in a real 540x960 window under Xvfb as a person would: waits through the
# start-up screen, then clicks the heart of row 0, the "Easy" tab, the "All" tab, "Sound on" and
# row 0's Play, then START on the board, lets the first tile go by, declines the revive offer and
# clicks Home on the results, with xdotool, at the points the headless report gives for the same
# road, and after each click looks at the game's own F12 screenshots until the window shows what
# the headless run shows. Ctrl+Q then closes the window.
#   tools/window_demo/menu_road.sh [--seed N] [--out DIR] [--game PROGRAM]
# Writes DIR/window-loading.png, window-menu.png, window-menu-board.png, window-results.png and
# window-menu-again.png (DIR: docs),
# then replays the window's recording headless up to each click and reads the window's store.
# Exits 0 only when every click showed and stored what it should and the road ended on the menu.
# MENU_ROAD_KEEP=DIR keeps the recording, the points, the clicks and the store of a failed run.
# Needs xvfb-run, xdotool and python3 (packages.txt); build the release preset first.
set -euo pipefail
# shellcheck source=tools/window_demo/window_run.sh
source "$(dirname "$0")/window_run.sh"
window_args MENU_ROAD "$@"

python3 "$here/menu_road.py" points "$game" "$seed" "$work/points.json"
open_window
status=0
python3 "$here/menu_road.py" play "$win" "$work/shot.png" "$out" "$work/points.json" \
  "$work/clicks.json" || status=$?
close_window
if [[ $status -eq 0 ]]; then
  python3 "$here/menu_road.py" verify "$game" "$work/run.rec" "$work/data/progress.db" \
    "$work/points.json" "$work/clicks.json" || status=$?
fi
[[ $status -eq 0 ]] || report_failure MENU_ROAD
exit $status
