#!/usr/bin/env bash
# The back key, the pause and the settings in a real 540x960 window under Xvfb, as a person would
# use them with xdotool: on the menu Escape asks before quitting and Escape again closes the
# question; the settings panel turns the music down three steps and makes A column 0's key; on the
# board Space presses START, Escape pauses, Escape resumes through the countdown, another window
# taking the focus pauses again, Resume is clicked, and A presses column 0. Ctrl+Q then quits. A
# second run on the same data folder, without --size, opens the window at the size the first one
# stored and reads the same settings.
#   tools/window_demo/pause_road.sh [--seed N] [--out DIR] [--game PROGRAM]
# The window's recording is replayed headless up to each step and its report checked; the window's
# store is read once it has closed. Exits 0 only when every step did what it should.
# PAUSE_ROAD_KEEP=DIR keeps the recording, the points and the store of a failed run.
# Needs xvfb-run, xdotool, xmessage (x11-utils) and python3; build the release preset first.
set -euo pipefail
# shellcheck source=tools/window_demo/window_run.sh
source "$(dirname "$0")/window_run.sh"
window_args PAUSE_ROAD "$@"

python3 "$here/pause_road.py" points "$game" "$seed" "$work/points.json"
open_window --scene 1
status=0
python3 "$here/pause_road.py" play "$win" "$work/points.json" "$work/steps.json" \
  "$work/shot.png" || status=$?
# Ctrl+Q quits, saving, as the close button does.
xdotool key --window "$win" ctrl+q 2>/dev/null || true
wait "$pid" || true
pid=
if [[ $status -eq 0 ]]; then
  python3 "$here/pause_road.py" verify "$game" "$work/run.rec" "$work/data/progress.db" \
    "$work/steps.json" || status=$?
fi
if [[ $status -eq 0 ]]; then
  # Again, on the same data folder and without --size: the size and the settings were kept.
  "$game" --data-dir "$work/data" --seed "$seed" --scene 1 --record "$work/again.rec" \
    2>"$work/again.log" &
  pid=$!
  python3 "$here/pause_road.py" again "$work/again.rec" "$work/data/progress.db" || status=$?
  win=$(xdotool search --name '^Tolvek$' 2>/dev/null | head -1 || true)
  [[ -n $win ]] && xdotool key --window "$win" ctrl+q 2>/dev/null || true
  wait "$pid" || true
  pid=
fi
[[ $status -eq 0 ]] || report_failure PAUSE_ROAD
[[ $status -eq 0 ]] && echo "pause road: every step did what it should"
exit $status
