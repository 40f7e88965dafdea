#!/usr/bin/env bash
# Plays the board in a real 540x960 window under Xvfb as a person would: finds the START tile and
# then the dark tiles from the game's own F12 screenshots, clicks them with xdotool (each click
# must raise the stored score), clicks bare board and pictures the revive offer.
#   tools/window_demo/play_board.sh [--seed N] [--taps K] [--out DIR] [--game PROGRAM]
# Writes DIR/window-start.png, DIR/window-tiles.png and DIR/window-revive.png (DIR: docs), then
# replays the window's recording headless to show the score each click made. Exits 0 only when
# every tile click scored and the click on bare board opened the revive offer.
# PLAY_BOARD_KEEP=DIR keeps the recording, the clicks and the store of a failed run.
# Needs xvfb-run, xdotool and python3 (packages.txt); build the release preset first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
seed=7 taps=6 out=$top/docs game=$top/build/release/tolvek
while [[ $# -gt 0 ]]; do
  case $1 in
    --seed) seed=$2; shift 2 ;;
    --taps) taps=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    *) echo "usage: $0 [--seed N] [--taps K] [--out DIR] [--game PROGRAM]" >&2; exit 2 ;;
  esac
done
[[ -x $game ]] || { echo "no game at $game: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [[ -z "${PLAY_BOARD_UNDER_XVFB:-}" ]]; then
  PLAY_BOARD_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1280x24" \
    "$0" --seed "$seed" --taps "$taps" --out "$out" --game "$game"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# No screenshot by frame count (--after far away): only F12 writes $work/shot.png.
"$game" --data-dir "$work/data" --seed "$seed" --song twinkle --size 540x960 \
  --record "$work/run.rec" --screenshot "$work/shot.png" --after 1000000000 2>"$work/game.log" &
pid=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --name '^Tolvek$' 2>/dev/null | head -1 || true)
  [[ -n $win ]] && break
  sleep 0.1
done
[[ -n $win ]] || { cat "$work/game.log" >&2; echo "no Tolvek window" >&2; exit 1; }
sleep 1  # the board is laid out and the start tile shown
xdotool windowfocus --sync "$win" 2>/dev/null || true

status=0
python3 "$here/play_board.py" play "$win" "$work/shot.png" "$out" "$taps" "$work/clicks.json" ||
  status=$?

# Ctrl+Q leaves the window, saving the store; the recording is complete once the game has exited.
xdotool key --window "$win" ctrl+q 2>/dev/null || true
wait "$pid" || true
pid=
if [[ $status -eq 0 ]]; then
  python3 "$here/play_board.py" verify "$game" "$work/run.rec" "$work/data/progress.db" \
    "$work/clicks.json" || status=$?
fi
if [[ $status -ne 0 ]]; then
  echo "--- the game's log:" >&2
  grep -v -e '^ALSA lib' -e 'screenshot written' "$work/game.log" >&2 || true
  if [[ -n ${PLAY_BOARD_KEEP:-} ]]; then
    mkdir -p "$PLAY_BOARD_KEEP" && cp -r "$work"/* "$PLAY_BOARD_KEEP"/
    echo "the recording, clicks and store are kept in $PLAY_BOARD_KEEP" >&2
  fi
fi
exit $status
