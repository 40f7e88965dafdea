# Sourced by the window scripts (menu_road.sh, advert_revive.sh, whole_song.sh): their options,
# the Xvfb they run under, the game's window and what a failed run leaves behind.
#   window_args NAME "$@"   reads --seed, --out, --game; re-runs the script under Xvfb
#                           (NAME_UNDER_XVFB marks the second run); sets here, top, seed, out,
#                           game and work (removed on exit)
#   open_window ARGS...     starts the game in a 540x960 window, recording to $work/run.rec,
#                           screenshots only by F12 into $work/shot.png; sets pid and win
#   close_window            Ctrl+Q (the store is saved), then waits for the game to exit
#   report_failure NAME     prints the game's log and, with NAME_KEEP=DIR, keeps $work there

window_args() {
  local name=$1
  shift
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
  [[ -x $game ]] || {
    echo "no game at $game: cmake --preset release && cmake --build --preset release" >&2
    exit 1
  }
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  local under=${name}_UNDER_XVFB
  if [[ -z "${!under:-}" ]]; then
    export "$under=1"
    exec xvfb-run -a -s "-screen 0 1280x1280x24" "$0" --seed "$seed" --out "$out" --game "$game"
  fi
  work=$(mktemp -d)
  pid=
  trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
}

open_window() {
  "$game" --data-dir "$work/data" --seed "$seed" --size 540x960 "$@" --record "$work/run.rec" \
    --screenshot "$work/shot.png" --after 1000000000 2>"$work/game.log" &
  pid=$!
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name '^Tolvek$' 2>/dev/null | head -1 || true)
    [[ -n $win ]] && break
    sleep 0.1
  done
  [[ -n $win ]] || { cat "$work/game.log" >&2; echo "no Tolvek window" >&2; exit 1; }
  xdotool windowfocus --sync "$win" 2>/dev/null || true
}

close_window() {
  # The recording is complete once the game has exited.
  xdotool key --window "$win" ctrl+q 2>/dev/null || true
  wait "$pid" || true
  pid=
}

report_failure() {
  local keep=${1}_KEEP
  echo "--- the game's log:" >&2
  grep -v -e '^ALSA lib' -e 'screenshot written' "$work/game.log" >&2 || true
  if [[ -n ${!keep:-} ]]; then
    mkdir -p "${!keep}" && cp -r "$work"/* "${!keep}"/
    echo "what the run left is kept in ${!keep}" >&2
  fi
}
