#!/usr/bin/env bash
# F12 in a real 540x960 window under Xvfb, pressed with xdotool as a person would: each press
# writes a new numbered picture into $XDG_PICTURES_DIR/Tolvek, a PNG the size of the window
# whose pixels are deflated (its IDAT far smaller than the raw picture), and the log says where.
#   tools/window_demo/f12_picture.sh [--seed N] [--out DIR] [--game PROGRAM]
# Exits 0 only when both pictures are there and packed. F12_PICTURE_KEEP=DIR keeps a failed run.
# Needs xvfb-run, xdotool and python3; build the release preset first.
set -euo pipefail
# shellcheck source=tools/window_demo/window_run.sh
source "$(dirname "$0")/window_run.sh"
window_args F12_PICTURE "$@"

pictures=$work/pictures
mkdir -p "$pictures"
XDG_PICTURES_DIR=$pictures "$game" --data-dir "$work/data" --seed "$seed" --size 540x960 \
  --scene 1 2>"$work/game.log" &
pid=$!
win=
for _ in $(seq 300); do
  win=$(xdotool search --name '^Tolvek$' 2>/dev/null | head -1 || true)
  [[ -n $win ]] && break
  sleep 0.1
done
status=0
if [[ -z $win ]]; then
  echo "no Tolvek window" >&2
  status=1
fi
# Waits (up to a minute on a loaded machine) for the log to say picture N was saved.
saved() {
  for _ in $(seq 600); do
    [[ $(grep -c '^.*F12: picture saved to ' "$work/game.log" || true) -ge $1 ]] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
for n in 1 2; do
  [[ $status -eq 0 ]] || break
  xdotool key --window "$win" F12 2>/dev/null || true
  saved "$n" || { echo "F12 press $n saved no picture" >&2; status=1; }
done
[[ -n $win ]] && xdotool key --window "$win" ctrl+q 2>/dev/null || true
wait "$pid" || true
pid=
if [[ $status -eq 0 ]]; then
  python3 - "$pictures/Tolvek" <<'PY' || status=$?
import os, struct, sys, zlib
folder = sys.argv[1]
names = sorted(os.listdir(folder))
if len(names) != 2 or names[0] >= names[1] or not all(
        n.startswith("tolvek-") and n.endswith(".png") for n in names):
    sys.exit(f"want two numbered pictures in {folder}, found {names}")
for name in names:
    data = open(os.path.join(folder, name), "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{name} is not a PNG")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = width * height * 3
    unpacked = len(zlib.decompress(idat))
    if (width, height) != (540, 960) or unpacked < raw:
        sys.exit(f"{name}: {width}x{height}, {unpacked} bytes unpacked")
    if len(idat) * 4 > raw:
        sys.exit(f"{name}: IDAT of {len(idat)} bytes for {raw} raw: not deflated")
    print(f"{name}: 540x960, IDAT {len(idat)} bytes for {raw} raw ({raw / len(idat):.0f} to 1)")
PY
fi
[[ $status -eq 0 ]] || report_failure F12_PICTURE
[[ $status -eq 0 ]] && echo "F12 picture: both presses saved a packed numbered picture"
exit $status
