#!/usr/bin/env bash
# The monkey's script replays its run: the replay ends with the same store and scene as the run.
# Usage: monkey_replay.sh TOLVEK WORKDIR
set -euo pipefail
tolvek=$1 dir=$2
rm -rf "$dir" && mkdir -p "$dir"
"$tolvek" --headless --monkey 400 --seed 9 --monkey-script "$dir/run.txt" --report json \
  >"$dir/monkey.json" 2>"$dir/monkey.log"
# The script's second line holds the command that replays it.
replay=$(sed -n 's/^# replay: tolvek //p' "$dir/run.txt")
[[ -n "$replay" ]] || { echo "no replay command in the script" >&2; exit 1; }
# shellcheck disable=SC2086  # the command's words
"$tolvek" $replay --report json >"$dir/replay.json" 2>"$dir/replay.log"
# The whole store, one key a line, sorted: a stored text may hold braces of its own.
store() { jq -S -c '.store | to_entries[]' "$1"; }
scene() { jq -c '.scene' "$1"; }
if [[ "$(store "$dir/monkey.json")" != "$(store "$dir/replay.json")" ||
      "$(scene "$dir/monkey.json")" != "$(scene "$dir/replay.json")" ]]; then
  echo "the replay of the monkey's script ended elsewhere:" >&2
  diff <(store "$dir/monkey.json") <(store "$dir/replay.json") >&2 || true
  scene "$dir/monkey.json" >&2
  scene "$dir/replay.json" >&2
  exit 1
fi
echo "the replay ended with the run's store: $(store "$dir/monkey.json" | wc -l) keys"
