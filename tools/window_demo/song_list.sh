#!/usr/bin/env bash
# A song list of fourteen songs in a real 540x960 window under Xvfb, used with xdotool as a person
# would: the mouse wheel over the list brings the last row into view, its gems button buys the
# song (the window's store keeps the unlock), and each bottom link is pressed: Rate us and More
# games hand their pages to xdg-open, Share changes nothing here, Adverts opens the advert scene
# (its Back button closes it), Quit asks first (the back key closes the question). Ctrl+Q quits.
#   tools/window_demo/song_list.sh [--seed N] [--out DIR] [--game PROGRAM]
# The game runs on a copy of its assets with fourteen songs; xdg-open is a stand-in that notes the
# addresses it is given, so no browser opens. Exits 0 only when every step did what it should.
# SONG_LIST_KEEP=DIR keeps the pictures, the store and the log of a failed run.
# Needs xvfb-run, xdotool and python3; build the release preset first.
set -euo pipefail
# shellcheck source=tools/window_demo/window_run.sh
source "$(dirname "$0")/window_run.sh"
window_args SONG_LIST "$@"

python3 "$here/song_list.py" assets "$(dirname "$game")/assets" "$work/assets"
python3 "$here/song_list.py" points "$game" "$seed" "$work/assets" "$work/points.json"
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$work/opened.txt" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
PATH=$work/bin:$PATH open_window --assets "$work/assets" --scene 1
status=0
python3 "$here/song_list.py" play "$win" "$work/shot.png" "$work/points.json" \
  "$work/opened.txt" || status=$?
close_window
if [[ $status -eq 0 ]]; then
  python3 "$here/song_list.py" verify "$work/points.json" "$work/data/progress.db" || status=$?
fi
[[ $status -eq 0 ]] || report_failure SONG_LIST
[[ $status -eq 0 ]] && echo "song list: every step did what it should"
exit $status
