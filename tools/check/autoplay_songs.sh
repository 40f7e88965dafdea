#!/usr/bin/env bash
# Plays every song through once with the autoplayer, headless, and checks that each run ends on
# the results of a completed run: three stars, three crowns, one run scored, the song's best marks
# and the totals stored, and a score of 4 x (short rows + 3 x long rows) (the song and its three
# endless stages). Too slow for the sanitizer tests, so it runs on its own:
#   tools/check/autoplay_songs.sh [TOLVEK] [SONG...]     (default build/release/tolvek, all songs)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/release/tolvek}
shift || true
songs=("$@")
((${#songs[@]})) || songs=(twinkle christmas eyes spirit2 faded coldwin beauti kiss moonlight tocca)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
printf '%-10s %6s %8s %5s %6s %10s  %s\n' song score expected stars crowns runsScored result
for key in "${songs[@]}"; do
  # The song's rows, all on the board two seconds in (before the start tile is pressed).
  "$bin" --headless --song "$key" --seconds 2 --report json --report-tiles \
    --data-dir "$work/rows-$key" >"$work/rows-$key.json" 2>/dev/null
  expected=$(jq '[.tiles[] | select(.pass == 0) | if .type == "LongNote" then 3 else 1 end]
                 | 4 * add' "$work/rows-$key.json")
  "$bin" --headless --song "$key" --autoplay --seconds 400 --report json \
    --data-dir "$work/run-$key" >"$work/run-$key.json" 2>/dev/null
  r="$work/run-$key.json"
  read -r score stars crowns runs <<<"$(jq -r '[.score, .lastRun.stars, .lastRun.crowns, .runsScored]
                                              | @tsv' "$r")"
  ok=$(jq --arg k "$key" --argjson e "$expected" '
      .score == $e and .lastRun.stars == 3 and .lastRun.crowns == 3 and .runsScored == 1
      and .panels.results and (.panels.reviveOffer | not)
      and .store["Stars" + $k] == 3 and .store["Hats" + $k] == 3
      and .store.mananscorecounter == 3 and .store.hatCounter == 3
      and .store.HighScore == .score' "$r")
  result=ok
  [[ $ok == true ]] || { result=FAILED; failed=1; }
  printf '%-10s %6s %8s %5s %6s %10s  %s\n' "$key" "$score" "$expected" "$stars" "$crowns" "$runs" \
    "$result"
done
exit $failed
