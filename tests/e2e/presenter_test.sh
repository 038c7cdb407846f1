#!/bin/bash
# The X11 presenter on a real server: a few hundred frames of rectangles, enough for its ring of
# shared memory to come round many times, read back from the window pixel for pixel; at 24 bits
# (the player's own layout) and at 16 (each pixel converted).
#   presenter_test.sh PROBE
. "$(dirname "$0")/lib.sh"
PROBE=$1

for depth in 24 16; do
  start_xvfb 640x480x$depth
  out=$("$PROBE" 640x480 400)
  case $out in
    match*)
      set -- $out
      [ "$4" = 1 ] || fail "depth $depth: the images did not go through shared memory"
      # Each lap is a megabyte: the ring came round and waited for the server now and then.
      [ "$2" -gt 4000000 ] && [ "$3" -ge 1 ] && pass "depth $depth: $2 bytes sent, $3 waits, all shown" \
        || fail "depth $depth: the ring never came round ($out)" ;;
    *) fail "depth $depth: $out" ;;
  esac
done
finish
