#!/usr/bin/env bash
# Revives a run by watching an advert in a real 540x960 window under Xvfb as a person would: on
# the board of twinkle it clicks START, lets the first tile go by, clicks the revive offer's
# advert control, waits for the advert to run out and closes it, with xdotool at the points the
# headless report gives for the same run, looking at the game's own F12 screenshots. Escape then
# closes the window.
#   tools/window_demo/advert_revive.sh [--seed N] [--out DIR] [--game PROGRAM]
# Writes DIR/window-advert.png and window-advert-resumed.png (DIR: docs),
# then replays the window's recording headless around the close. Exits 0 only when the advert
# showed and ran out, and closing it resumed the run with its countdown.
# ADVERT_REVIVE_KEEP=DIR keeps the recording and the points of a failed run.
# Needs xvfb-run, xdotool and python3 (packages.txt); build the release preset first.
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

if [[ -z "${ADVERT_REVIVE_UNDER_XVFB:-}" ]]; then
  ADVERT_REVIVE_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1280x24" \
    "$0" --seed "$seed" --out "$out" --game "$game"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$here/advert_revive.py" points "$game" "$seed" "$work/points.json"

# No screenshot by frame count (--after far away): only F12 writes $work/shot.png.
"$game" --data-dir "$work/data" --seed "$seed" --song twinkle --size 540x960 \
  --record "$work/revive.rec" --screenshot "$work/shot.png" --after 1000000000 2>"$work/game.log" &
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
sleep 1  # the board is laid out and the start tile shown
python3 "$here/advert_revive.py" play "$win" "$work/shot.png" "$out" "$work/points.json" ||
  status=$?

# Escape leaves the window, saving the store; the recording is complete once the game has exited.
xdotool key --window "$win" Escape 2>/dev/null || true
wait "$pid" || true
pid=
if [[ $status -eq 0 ]]; then
  python3 "$here/advert_revive.py" verify "$game" "$work/revive.rec" || status=$?
fi
if [[ $status -ne 0 ]]; then
  echo "--- the game's log:" >&2
  grep -v -e '^ALSA lib' -e 'screenshot written' "$work/game.log" >&2 || true
  if [[ -n ${ADVERT_REVIVE_KEEP:-} ]]; then
    mkdir -p "$ADVERT_REVIVE_KEEP" && cp -r "$work"/* "$ADVERT_REVIVE_KEEP"/
    echo "the recording and the points are kept in $ADVERT_REVIVE_KEEP" >&2
  fi
fi
exit $status
