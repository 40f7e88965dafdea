#!/usr/bin/env bash
# Revives a run by watching an advert in a real 540x960 window under Xvfb as a person would: on
# the board of twinkle it clicks START, lets the first tile go by, clicks the revive offer's
# advert control, waits for the advert to run out and closes it, with xdotool at the points the
# headless report gives for the same run, looking at the game's own F12 screenshots. Ctrl+Q then
# closes the window.
#   tools/window_demo/advert_revive.sh [--seed N] [--out DIR] [--game PROGRAM]
# Writes DIR/window-advert.png and window-advert-resumed.png (DIR: docs),
# then replays the window's recording headless around the close. Exits 0 only when the advert
# showed and ran out, and closing it resumed the run with its countdown.
# ADVERT_REVIVE_KEEP=DIR keeps the recording and the points of a failed run.
# Needs xvfb-run, xdotool and python3 (packages.txt); build the release preset first.
set -euo pipefail
# shellcheck source=tools/window_demo/window_run.sh
source "$(dirname "$0")/window_run.sh"
window_args ADVERT_REVIVE "$@"

python3 "$here/advert_revive.py" points "$game" "$seed" "$work/points.json"
open_window --song twinkle
status=0
sleep 1  # the board is laid out and the start tile shown
python3 "$here/advert_revive.py" play "$win" "$work/shot.png" "$out" "$work/points.json" ||
  status=$?
close_window
if [[ $status -eq 0 ]]; then
  python3 "$here/advert_revive.py" verify "$game" "$work/run.rec" || status=$?
fi
[[ $status -eq 0 ]] || report_failure ADVERT_REVIVE
exit $status
