#!/usr/bin/env bash
# Makes the README's pictures with the game's own --screenshot, drawn offscreen: one picture per
# script in docs/shots/, each played from a fresh in-memory store with a fixed seed. A script's
# "# shot: ARGS" line gives the rest of its command line (the scene or song and --after), and its
# "# expect: EXPRESSION" line what the picture's moment must hold: a Python expression on `r`,
# the run's report (--report json --report-tiles) at that frame. A moment that no longer holds
# fails, so a change of the game's timing never leaves the README a picture of something else.
#   tools/shots/make_screenshots.sh [--game PROGRAM] [--out DIR] [NAME...]
# Writes DIR/NAME.png (DIR: docs/shots) for each docs/shots/NAME.txt, or for the NAMEs given.
# Needs python3 (the game writes stored PNGs; they are deflated here). Build the release preset
# first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
game=$top/build/release/tolvek out=$top/docs/shots names=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --game) game=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -*) echo "usage: $0 [--game PROGRAM] [--out DIR] [NAME...]" >&2; exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
[[ -x $game ]] || { echo "no game at $game: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
if ((${#names[@]} == 0)); then
  for f in "$top"/docs/shots/*.txt; do names+=("$(basename "$f" .txt)"); done
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One picture: played, checked against its moment, deflated into $out.
shoot() {
  local name=$1 script args expect
  script=$top/docs/shots/$name.txt
  [[ -f $script ]] || { echo "no script $script" >&2; return 1; }
  args=$(sed -n 's/^# shot: //p' "$script" | head -1)
  [[ -n $args ]] || { echo "$script has no '# shot: ARGS' line" >&2; return 1; }
  # No display, so the picture is the offscreen one whatever the machine has.
  # shellcheck disable=SC2086
  if ! env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --seed 7 --script "$script" \
      --screenshot "$work/$name.png" --report json --report-tiles $args \
      >"$work/$name.json" 2>"$work/$name.log"; then
    echo "$name: the game failed:" >&2
    cat "$work/$name.log" >&2
    return 1
  fi
  expect=$(sed -n 's/^# expect: //p' "$script" | head -1)
  if ! python3 - "$work/$name.json" "$expect" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
if not sys.argv[2] or not eval(sys.argv[2], {}, {"r": r}):
    sys.exit(f"the moment does not hold: {sys.argv[2] or 'no # expect: line'}")
PY
  then
    echo "$name: no picture written" >&2
    return 1
  fi
  python3 - "$work/$name.png" "$out/$name.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
chunks, at = [], 8
while at < len(data):
    n = struct.unpack(">I", data[at:at + 4])[0]
    chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + n]))
    at += 12 + n
raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
header = next(body for kind, body in chunks if kind == b"IHDR")
open(sys.argv[2], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                              chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
PY
  echo "$out/$name.png"
}

# Each picture is a run of its own: all at once.
pids=()
for name in "${names[@]}"; do
  shoot "$name" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
