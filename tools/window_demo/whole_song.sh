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
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
seed=7 out=$top/docs game=$top/build/release/tolvek
while [[ $# -gt 0 ]]; do
  case $1 in
    --seed) seed=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    *) echo "usage: $0 [--seed N] [--out DIR] [--game PROGRAM]" >&2; exit 2 ;;
  esac
done
[[ -x $game ]] || { echo "no game at $game: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [[ -z "${WHOLE_SONG_UNDER_XVFB:-}" ]]; then
  WHOLE_SONG_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1280x24" \
    "$0" --seed "$seed" --out "$out" --game "$game"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$here/whole_song.py" points "$game" "$seed" "$work/points.json"

# No screenshot by frame count (--after far away): only F12 writes $work/shot.png.
"$game" --data-dir "$work/data" --seed "$seed" --size 540x960 \
  --record "$work/run.rec" --screenshot "$work/shot.png" --after 1000000000 2>"$work/game.log" &
pid=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --name '^Tolvek$' 2>/dev/null | head -1 || true)
  [[ -n $win ]] && break
  sleep 0.1
done
[[ -n $win ]] || { cat "$work/game.log" >&2; echo "no Tolvek window" >&2; exit 1; }
xdotool windowfocus --sync "$win" 2>/dev/null || true

status=0
python3 "$here/whole_song.py" play "$win" "$work/shot.png" "$out" "$work/points.json" \
  "$work/clicks.json" || status=$?

# Escape leaves the window, saving the store; the recording is complete once the game has exited.
xdotool key --window "$win" Escape 2>/dev/null || true
wait "$pid" || true
pid=
if [[ $status -eq 0 ]]; then
  python3 "$here/whole_song.py" verify "$game" "$work/run.rec" "$work/data/progress.db" \
    "$work/points.json" "$work/clicks.json" || status=$?
fi
if [[ $status -ne 0 ]]; then
  echo "--- the game's log:" >&2
  grep -v -e '^ALSA lib' -e 'screenshot written' "$work/game.log" >&2 || true
  if [[ -n ${WHOLE_SONG_KEEP:-} ]]; then
    mkdir -p "$WHOLE_SONG_KEEP" && cp -r "$work"/* "$WHOLE_SONG_KEEP"/
    echo "the recording, points, clicks and store are kept in $WHOLE_SONG_KEEP" >&2
  fi
fi
exit $status
