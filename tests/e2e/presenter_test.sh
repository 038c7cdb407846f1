#!/bin/bash
# The X11 presenter on a real server: a few hundred frames of rectangles, enough for its ring of
# shared memory to come round many times, read back from the window pixel for pixel; at 24 bits
# (the player's own layout) and at 16 (each pixel converted); then with a player that paints a
# 4:3 stage alone in a 16:9 window: its pixels hold the stage, the server fills the bands.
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
start_xvfb 640x360x24
out=$("$PROBE" 640x360 400 80,0,560,360)
case $out in
  match*)
    set -- $out
    [ "$5" = $((480 * 360)) ] && pass "a 4:3 stage in 16:9: its pixels alone held, the bands filled, all shown" \
      || fail "the player's pixels held $5 pixels, not the stage's $((480 * 360))" ;;
  *) fail "a 4:3 stage in 16:9: $out" ;;
esac
finish
