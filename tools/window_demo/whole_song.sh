#!/usr/bin/env bash
# Plays a whole song in a real 540x960 window under Xvfb as a person would: waits through the
# start-up screen for the menu, clicks Play on the first song and START, then clicks every dark
# tile it sees in the game's own F12 screenshots, with xdotool, until the song's progress bar is
# full; lets the endless stage's first tile go by, declines the revive offer, skips the advert
# should one follow and collects the song's gems on the results.
#   tools/window_demo/whole_song.sh [--seed N] [--out DIR] [--game PROGRAM]
# Writes DIR/window-song-menu.png, window-song-board.png, window-song-complete.png and
# window-song-results.png (DIR: docs), then replays the window's recording headless and reads the
# window's store. Exits 0 only when the replay ends on the results of the whole song (three stars)
# and the window's store holds its score, stars and gems with every life kept.
# WHOLE_SONG_KEEP=DIR keeps the recording, the points, the clicks and the store of a failed run.
# Needs xvfb-run, xdotool and python3 (packages.txt); build the release preset first. About 80 s.
set -euo pipefail
# shellcheck source=tools/window_demo/window_run.sh
source "$(dirname "$0")/window_run.sh"
window_args WHOLE_SONG "$@"

python3 "$here/whole_song.py" points "$game" "$seed" "$work/points.json"
open_window
status=0
python3 "$here/whole_song.py" play "$win" "$work/shot.png" "$out" "$work/points.json" \
  "$work/clicks.json" || status=$?
close_window
if [[ $status -eq 0 ]]; then
  python3 "$here/whole_song.py" verify "$game" "$work/run.rec" "$work/data/progress.db" \
    "$work/points.json" "$work/clicks.json" || status=$?
fi
[[ $status -eq 0 ]] || report_failure WHOLE_SONG
exit $status
