#!/usr/bin/env bash
# watchsaver-tool render over every hostile movie we have: the cost cases, the extreme-value
# movies (both written by ws_write_cost_cases) and every movie the fuzzers ever found. Each must
# play (status 0) or be refused with one line that names the file (status 2); anything else, a
# sanitizer's report above all (the sanitizer build runs this test too), is a failure.
#   hostile_movies_test.sh TOOL WRITER REGRESSIONS_DIR
set -uo pipefail
tool=$1 writer=$2 regressions=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/movies" "$work/out"
"$writer" "$work/movies" >/dev/null || { echo "FAIL: the writer failed"; exit 1; }
cp "$regressions"/* "$work/movies/"

failures=0 played=0 refused=0
# One render: MOVIE SIZE FRAMES.
render() {
  local movie=$1 size=$2 frames=$3 status
  rm -f "$work/out"/*
  "$tool" render "$movie" --size "$size" --frames "$frames" --out "$work/out" \
    >/dev/null 2>"$work/err"
  status=$?
  local lines
  lines=$(grep -vc '^player: ' "$work/err")
  if grep -q -e 'runtime error' -e 'Sanitizer' "$work/err"; then
    echo "FAIL: $movie at $size: a sanitizer's report"
    head -20 "$work/err"
    failures=$((failures + 1))
  elif [ "$status" -eq 0 ]; then
    played=$((played + 1))
  elif [ "$status" -eq 2 ] && [ "$lines" -eq 1 ] &&
    grep -q "^watchsaver-tool: $movie: " "$work/err"; then
    refused=$((refused + 1))
  else
    echo "FAIL: $movie at $size: status $status, $lines lines besides the player's reports"
    head -20 "$work/err"
    failures=$((failures + 1))
  fi
}

for movie in "$work"/movies/*; do
  frames=10
  case $(basename "$movie") in extreme_*) frames=16 ;; esac
  render "$movie" 320x240 "$frames"
  # The largest view too, for a frame or two: painting budgets and coordinates scale with it.
  render "$movie" 3840x2160 2
done
echo "played $played, refused $refused, failed $failures"
[ "$failures" -eq 0 ]
