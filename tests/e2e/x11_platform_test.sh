#!/bin/bash
# The X11 platform's full-screen mode on a real X server: the window covers the screen with a white margin around
# the child, the pointer is hidden, input goes to the child or to the window's handlers, timers
# tick (also inside a DoEvents loop), and ending the program is immediate.
#   x11_platform_test.sh PROBE XHELPER [WM]
# With WM (a window manager's program, twm say), the same holds under that window manager.
. "$(dirname "$0")/lib.sh"
PROBE=$1
XHELPER=$2
WM=${3:-}

start_xvfb 1024x768x24
if [ -n "$WM" ]; then
  command -v "$WM" >/dev/null || { echo "no $WM here: skipped"; exit 77; }
  start_program wm "$WM"
  sleep 1
fi
xdotool mousemove 500 400
start_program probe "$PROBE"
PID=$LAST_PID
OUT=$E2E_TMP/probe.out
wait_for_line "$OUT" '^shown' 10 || { fail "the probe did not show its window"; finish; }
wait_for_line "$OUT" '^ticks 10$' 5 || fail "no timer ticks within 5 s"

grep -q '^shown 1024 768 child 3 3 1018 762$' "$OUT" && pass "screen 1024x768, child laid out" \
  || fail "unexpected layout: $(grep '^shown' "$OUT")"
grep -q '^posted$' "$OUT" && pass "posted event ran" || fail "posted event did not run"
grep -q '^posted-from-posted$' "$OUT" && pass "event posted by an event ran" \
  || fail "event posted from an event did not run"
[ "$(grep -c '^cursor -1$' "$OUT")" = 1 ] && pass "cursor count -1 after hiding" \
  || fail "ShowCursor(false) did not return -1"

screenshot shot1
failed_before=$E2E_FAILED
E2E_FAILED=0
for xy in "0 0" "2 2" "1023 767" "1021 400" "500 1" "500 766"; do
  p=$(pixel shot1 $xy)
  [ "$p" = FFFFFF ] || fail "margin pixel ($xy) is $p, not white"
done
for xy in "3 3" "512 384" "1020 764" "3 764"; do
  p=$(pixel shot1 $xy)
  [ "$p" = 336699 ] || fail "child pixel ($xy) is $p, not the child's colour"
done
[ "$E2E_FAILED" = 0 ] && pass "margin white, child drawn"
E2E_FAILED=$((E2E_FAILED | failed_before))
[ "$(timeout 5 "$XHELPER" cursor)" = hidden ] && pass "pointer hidden" || fail "pointer not hidden"

# The moving square: two screenshots a second apart differ in the child's top rows only.
sleep 1
screenshot shot2
timeout 20 compare -metric AE "$E2E_TMP/shot1.png" "$E2E_TMP/shot2.png" null: 2>"$E2E_TMP/ae.txt"
ae=$(cut -d' ' -f1 <"$E2E_TMP/ae.txt")
[ "${ae:-0}" -gt 0 ] && pass "child repainted on invalidation ($ae px changed)" \
  || fail "nothing changed on the screen after ticks"
[ "$(colours shot2 1018x700+3+60)" = 1 ] || fail "the child's lower part is not one colour"
# Each step sends two small rectangles, where the square was and where it is now: the top rows
# show the square once and nowhere else. A screenshot taken between the two can miss it, so up
# to three are taken.
for n in 1 2 3; do
  screenshot top$n
  white=$(timeout 20 convert "$E2E_TMP/top$n.png" -crop 1018x57+3+3 +repage -fill black \
    +opaque '#FFFFFF' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
  [ "$white" = 400 ] && break
done
[ "$white" = 400 ] && pass "the moving square drawn once, its old places repainted" \
  || fail "the top rows hold ${white:-unreadable} white pixels, not the 20x20 square's 400"

# The resting pointer reported no movement; a move over the child reaches it in child pixels.
grep -Eq '^(move|child-move)' "$OUT" && fail "movement reported before the pointer moved"
xdotool mousemove 600 500
wait_for_line "$OUT" '^child-move 597 497$' 3 && pass "pointer over the child" \
  || fail "no child-move 597 497"
# Into the margin: the child is left, the window gets layout units (1.5 per pixel).
xdotool mousemove 1 700
wait_for_line "$OUT" '^move 0 0 1.5 1050$' 3 && pass "pointer in the margin, layout units" \
  || fail "no margin move at 1.5 1050"
grep -q '^child-leave$' "$OUT" && pass "child left" || fail "no child-leave"
xdotool click 1
wait_for_line "$OUT" '^down 1 0 1.5 1050$' 3 && pass "button in the margin" \
  || fail "no margin button down"
xdotool mousemove 100 100 click 3
wait_for_line "$OUT" '^child-down 97 97$' 3 && pass "button over the child" || fail "no child-down"

# Keys, modifiers included, reach the window's key handler.
xdotool key shift
wait_for_line "$OUT" '^key 225 ' 3 && pass "Shift is a key" || fail "no key event for Shift"
xdotool key a
wait_for_line "$OUT" '^key 4 0$' 3 && pass "key a" || fail "no key event for a"

# A busy DoEvents loop keeps the timers running.
xdotool key p
wait_for_line "$OUT" '^paused ' 5 || fail "the DoEvents loop did not finish"
line=$(grep '^paused ' "$OUT")
ticks=$(sed -E 's/^paused ticks=([0-9]+).*/\1/' <<<"$line")
[ "${ticks:-0}" -ge 3 ] && [ "${ticks:-0}" -le 6 ] && grep -q 'rounds>1=1' <<<"$line" \
  && pass "timers tick inside DoEvents ($line)" || fail "DoEvents loop: $line"

# Q shows the pointer and ends the program at once with status 0.
xdotool key q
if wait_exit "$PID" 1; then
  [ "$EXIT_STATUS" = 0 ] && pass "ended with status 0" || fail "exit status $EXIT_STATUS"
else
  fail "still running 1 s after the key"
fi
grep -q '^cursor 0$' "$OUT" && pass "cursor count back to 0" || fail "ShowCursor(true) not 0"
[ "$(timeout 5 "$XHELPER" cursor)" = shown ] && pass "pointer shown after the end" \
  || fail "pointer still hidden"
finish
