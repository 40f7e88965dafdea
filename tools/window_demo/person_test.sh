#!/usr/bin/env bash
# Plays a program in a real X window under Xvfb as a person would: waits for the "Tolvek" window,
# clicks at window pixels, presses F12 for a screenshot, then Ctrl+Q.
#   tools/window_demo/person_test.sh OUT.png PROGRAM [ARGS...] -- X,Y [X,Y ...]
# The program must take --screenshot FILE (the demo and the game do). Window pixels have their
# origin at the top left; the engine sees y flipped (height - y).
set -euo pipefail
out=$1; shift
prog=()
while [[ $# -gt 0 && $1 != -- ]]; do prog+=("$1"); shift; done
shift || true
clicks=("$@")

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1280x24" "$0" "$out" "${prog[@]}" -- "${clicks[@]}"
fi

"${prog[@]}" --screenshot "$out" --after 1000000 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
win=
for _ in $(seq 100); do
  win=$(xdotool search --name '^Tolvek$' 2>/dev/null | head -1 || true)
  [[ -n "$win" ]] && break
  sleep 0.1
done
[[ -n "$win" ]] || { echo "no Tolvek window" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
for c in "${clicks[@]}"; do
  xdotool mousemove --window "$win" "${c%,*}" "${c#*,}" click 1
  sleep 0.3
done
xdotool key --window "$win" F12
sleep 0.5
xdotool key --window "$win" ctrl+q
wait $pid
trap - EXIT
echo "screenshot: $out"
