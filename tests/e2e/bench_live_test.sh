#!/bin/bash
# scripts/bench-live, shortened: one second at a small size. It must start the saver and xclock,
# see the saver's first frame on the screen and print every figure, each a number that a run
# can give (the figures themselves are the benchmark's business, not this test's).
#   bench_live_test.sh BUILD_DIR
BUILD=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$(mktemp /tmp/ws-bench-live-test.XXXXXX)
trap 'rm -f "$OUT"' EXIT

if ! "$ROOT/scripts/bench-live" --build "$BUILD" --seconds 1 --sizes 640x480 >"$OUT"; then
  echo "FAIL: bench-live ended with an error" >&2
  exit 1
fi
cat "$OUT"
status=0
# key, smallest value, largest value
while read -r key low high; do
  value=$(awk -v k="$key" '$1 == k { print $2 }' "$OUT")
  if [ -z "$value" ]; then
    echo "FAIL: no $key" >&2
    status=1
  elif ! awk -v v="$value" -v lo="$low" -v hi="$high" \
      'BEGIN { exit !(v ~ /^-?[0-9]+(\.[0-9]+)?$/ && v + 0 >= lo && v + 0 <= hi) }'; then
    echo "FAIL: $key is $value, not a number from $low to $high" >&2
    status=1
  fi
done <<'KEYS'
live_cpu_ms_per_s_640x480 0.001 1000
live_xclock_cpu_ms_per_s_640x480 0 1000
live_cpu_vs_xclock_640x480 0 1000000
live_wakeups_per_s_640x480 0 100000
live_peak_mb_640x480 1 1000
live_first_frame_ms_640x480 1 30000
live_first_frame_fresh_ms_640x480 1 30000
live_xclock_cpu_ms_per_s 0 1000
live_xserver_cpu_ms_per_s_640x480 -1000 1000
live_xserver_xclock_cpu_ms_per_s_640x480 -1000 1000
live_xserver_vs_xclock_640x480 -1000000 1000000
KEYS
exit $status
