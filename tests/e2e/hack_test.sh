#!/bin/bash
# The XScreenSaver hack, the real program, drawing into windows that the test makes.
#   hack_test.sh HACK XHELPER
. "$(dirname "$0")/lib.sh"
HACK=$1
XHELPER=$2

start_xvfb 1024x768x24

# The command line is checked before anything is drawn.
timeout 5 "$HACK" >/dev/null 2>"$E2E_TMP/noargs.err"
st=$?
[ $st = 2 ] && grep -q 'no window to draw into' "$E2E_TMP/noargs.err" \
  && pass "no window: status 2 with a message" || fail "no window: status $st: $(cat "$E2E_TMP/noargs.err")"
timeout 5 "$HACK" -window-id 0x7fffff1 >/dev/null 2>"$E2E_TMP/nowin.err"
st=$?
[ $st = 1 ] && grep -q 'no window 0x7fffff1' "$E2E_TMP/nowin.err" \
  && pass "unknown window: status 1 with a message" \
  || fail "unknown window: status $st: $(cat "$E2E_TMP/nowin.err")"

# A 400 x 300 black window at 0,0.
start_program win1 "$XHELPER" window 400 300
WIN_PID=$LAST_PID
wait_for_line "$E2E_TMP/win1.out" '^0x' 5 || { fail "no test window"; finish; }
WIN=$(head -1 "$E2E_TMP/win1.out")
start_program hack "$HACK" -window-id "$WIN"
PID=$LAST_PID
sleep 2
kill -0 "$PID" 2>/dev/null || { fail "the hack ended by itself"; finish; }
screenshot small
n=$(colours small 400x300+0+0)
[ "${n:-0}" -gt 16 ] && pass "the movie fills the window ($n colours)" \
  || fail "the window shows $n colours"
for xy in "0 0" "399 299" "200 150"; do
  [ "$(pixel small $xy)" != 000000 ] || fail "pixel ($xy) of the window is still black"
done
# Nothing is drawn outside the window.
n_out=$(colours small 600x400+420+320)
[ "$n_out" -le 2 ] && pass "nothing drawn outside the window" || fail "drawing outside: $n_out colours"

# The window grows: the hack follows it (a 4:3 window: the stage fills it whole).
xdotool windowsize "$WIN" 800 600
sleep 1.5
screenshot big
for xy in "799 599" "600 500" "799 0" "0 599"; do
  [ "$(pixel big $xy)" != 000000 ] || fail "after the resize, pixel ($xy) is black"
done
n=$(colours big 800x600+0+0)
[ "${n:-0}" -gt 16 ] && pass "follows the resize to 800x600 ($n colours)" \
  || fail "after the resize the window shows $n colours"
# The drawing follows the size: the big picture, scaled back to 400 x 300, is the small one
# (but for hands that moved), and the small one's place in the big window is not.
d=$(difference big 800x600+0+0 small 400x300+0+0 400x300)
d_corner=$(difference big 400x300+0+0 small 400x300+0+0 400x300)
awk -v d="$d" -v c="$d_corner" 'BEGIN { exit !(d < 0.08 && c > d * 2) }' \
  && pass "the picture grows with the window (difference $d, $d_corner unscaled)" \
  || fail "the picture did not grow with the window (difference $d, $d_corner unscaled)"

# And shrinks with it.
xdotool windowsize "$WIN" 200 150
sleep 1.5
screenshot shrunk
d=$(difference shrunk 200x150+0+0 small 400x300+0+0 200x150)
d_crop=$(difference shrunk 200x150+0+0 small 200x150+0+0 200x150)
awk -v d="$d" -v c="$d_crop" 'BEGIN { exit !(d < 0.08 && c > d * 2) }' \
  && pass "the picture shrinks with the window (difference $d, $d_crop uncut)" \
  || fail "the picture did not shrink with the window (difference $d, $d_crop uncut)"

# A wide window (screens of 21:9): the stage in the middle, the bands beside it in the movie's
# white, filled by the server around the hack's pixels of the stage alone (the window itself is
# black).
xdotool windowsize "$WIN" 640 270
sleep 1.5
screenshot wide
[ "$(colours wide 130x270+0+0)" = 1 ] && [ "$(pixel wide 20 135)" = FFFFFF ] \
  && [ "$(colours wide 130x270+510+0)" = 1 ] && [ "$(pixel wide 620 135)" = FFFFFF ] \
  && [ "$(colours wide 300x250+170+10)" -gt 16 ] \
  && pass "a wide window: white bands beside the stage, the movie on it" \
  || fail "a wide window: bands $(pixel wide 20 135) and $(pixel wide 620 135), stage $(colours wide 300x250+170+10) colours"

# Input is XScreenSaver's business: the hack ignores it.
xdotool mousemove 100 100 click 1 key a mousemove 300 200
sleep 1
kill -0 "$PID" 2>/dev/null && pass "input ignored" || fail "the hack ended on input"

# SIGTERM ends it at once, cleanly.
kill -TERM "$PID"
if wait_exit "$PID" 1; then
  [ "$EXIT_STATUS" = 0 ] && pass "SIGTERM: status 0" || fail "SIGTERM: status $EXIT_STATUS"
else
  fail "still running 1 s after SIGTERM"
fi

# -root with XSCREENSAVER_WINDOW draws into that window; the window disappearing under the
# hack ends it without a crash.
start_program win2 "$XHELPER" window 320 240
WIN2_PID=$LAST_PID
wait_for_line "$E2E_TMP/win2.out" '^0x' 5 || { fail "no second test window"; finish; }
WIN2=$(head -1 "$E2E_TMP/win2.out")
XSCREENSAVER_WINDOW=$WIN2 start_program hack2 "$HACK" -root
PID2=$LAST_PID
sleep 2
screenshot root
[ "$(pixel root 160 120)" != 000000 ] && [ "$(colours root 320x240+0+0)" -gt 16 ] \
  && pass "-root draws into XSCREENSAVER_WINDOW" || fail "-root: the window was not drawn"
kill "$WIN2_PID"
if wait_exit "$PID2" 3; then
  [ "$EXIT_STATUS" = 0 ] && pass "window gone: ended with status 0" \
    || fail "window gone: status $EXIT_STATUS: $(cat "$E2E_TMP/hack2.err")"
else
  fail "window gone: the hack kept running"
fi
kill "$WIN_PID" 2>/dev/null
finish
