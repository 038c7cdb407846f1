#!/bin/bash
# The full-screen saver, the real program on a 1024 x 768 Xvfb, or on two monitors side by side:
# the primary one 1024 x 768 on the right, another 800 x 600 on the left.
#   saver_test.sh WATCHSAVER XHELPER TOOL CASE   (TOOL: watchsaver-tool)
# CASE:
#   screen-key    the window covers the screen with a white margin and shows the movie, the
#                 pointer is hidden; a key ends the program at once (status 0), pointer shown
#   movie         the pointer moving onto the movie ends the program at once
#   margin        a pointer move in the margin ends the program at once
#   resting       started with the pointer resting over the movie: the window appearing under
#                 it is no movement, the saver keeps running; a later move ends it
#   idle          with no input the saver is still running at 110 s, past one whole cycle of
#                 the four watches (105.56 s) when the movie sends its start-up command again;
#                 a key then still ends it
#   monitors      two monitors: the saver's layout on the primary one, the other plain white,
#                 the pointer hidden on both; started with the pointer resting on the other
#                 monitor, the saver keeps running; a move there ends it
#   monitors-key  two monitors, the pointer resting on the other one: a key ends the saver
#   monitors-resting  two monitors, the pointer resting over the movie: no movement; moving
#                 onto the other monitor ends the saver
#   band          on 1920 x 1080 (16:9) with the pointer resting in the band left of the stage:
#                 no movement; a click there ends the saver (prints the time from the click to
#                 the exit)
#   band-move     on 1920 x 1080, a move up the band right of the stage ends it
#   band-wheel    on 2560 x 1080 (21:9), a wheel step in the band left of the stage ends it
#   portrait      on 1080 x 1920, a move in the band below the stage ends it
#   resize        in a resizable Xephyr of 1024 x 768: the screen grows to 1920 x 1080 (its
#                 window resized), then shrinks to 800 x 600 (xrandr -s) while the saver runs;
#                 each time the saver's window covers the whole new screen with the watch
#                 centred as a saver started on that screen shows it, and keeps running; a key
#                 then ends it
#   monitors-change  one monitor at the start (the whole 1824 x 768 screen), then two while the
#                 saver runs: its window moves onto the new primary monitor, laid out for it,
#                 and the other monitor gets a white window; a move there ends the saver
#   grabbed       another program holds the keyboard: the saver never shows a window, and ends
#                 within 3 s with status 1 and a message saying so
#   grabbed-briefly  another program holds the keyboard for half a second when the saver
#                 starts: the saver waits for it and runs
#   monitors-xinerama  a server without RandR, with two Xinerama screens at one place: the
#                 saver's layout on the first (800 x 600), the second (1024 x 768) white where
#                 the first leaves it; a move there ends the saver
. "$(dirname "$0")/lib.sh"
SAVER=$1
XHELPER=$2
TOOL=$3
CASE=$4

case "$CASE" in
  monitors-xinerama)
    start_xvfb 800x600x24 +xinerama -extension RANDR -screen 1 1024x768x24
    ;;
  monitors-change) start_xvfb 1824x768x24 ;;
  monitors*)
    start_xvfb 1824x768x24
    set_monitors 1024x768+800+0 800x600+0+0
    ;;
  band | band-move) start_xvfb 1920x1080x24 ;;
  band-wheel) start_xvfb 2560x1080x24 ;;
  portrait) start_xvfb 1080x1920x24 ;;
  resize)
    start_xvfb 2000x1200x24
    OUTER=$DISPLAY
    start_x_server 500 Xephyr -screen 1024x768 -resizeable -nolisten tcp -ac
    ;;
  *) start_xvfb 1024x768x24 ;;
esac
# Where the pointer rests when the saver starts: in the margin unless the case says otherwise.
case "$CASE" in
  resting) xdotool mousemove 512 384 ;;
  monitors | monitors-key) xdotool mousemove 400 300 ;;  # on the other monitor
  monitors-resting) xdotool mousemove 1312 384 ;;        # over the movie
  band | band-wheel) xdotool mousemove 100 540 ;;        # in the band left of the stage
  *) xdotool mousemove 1 1 ;;
esac
case "$CASE" in
  grabbed*)
    seconds=0
    [ "$CASE" = grabbed-briefly ] && seconds=0.5
    start_program grab "$XHELPER" grab-keyboard $seconds
    wait_for_line "$E2E_TMP/grab.out" '^grabbed' 10 || { fail "the helper cannot grab"; finish; }
    ;;
esac
start_program saver "$SAVER" --any -s argument
PID=$LAST_PID
if [ "$CASE" = grabbed ]; then
  # Looked at every 50 ms until it ends: no window of the saver ever shows.
  for _ in $(seq 1 60); do
    if [ -n "$(xdotool search --onlyvisible --name '^Watch Saver$' 2>/dev/null)" ]; then
      fail "the saver covered the screen while another program held the keyboard"
      break
    fi
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.05
  done
  if wait_exit "$PID" 3; then
    [ "$EXIT_STATUS" = 1 ] && pass "ended with status 1" || fail "exit status $EXIT_STATUS"
    grep -q "another program holds the keyboard" "$E2E_TMP/saver.err" \
      && pass "says why: $(cat "$E2E_TMP/saver.err")" || fail "no message on standard error"
  else
    fail "still running 3 s after start without the keyboard"
  fi
  finish
fi
if ! timeout 15 xdotool search --sync --onlyvisible --name '^Watch Saver$' >/dev/null; then
  if wait_exit "$PID" 1; then fail "the saver ended at start, status $EXIT_STATUS"
  else fail "no saver window within 15 s"; fi
  finish
fi
# Let the movie start and send its start-up command (which spends the grace).
sleep 2
kill -0 "$PID" 2>/dev/null || { fail "the saver ended by itself at start"; finish; }

# laid_out_as_alone SHOT WxH+X+Y: the part of the screenshot that a monitor shows is what the
# saver shows on a screen of that size by itself (the simulated platform's picture; the hands
# may differ by a few seconds).
laid_out_as_alone() {
  local size=${2%%+*}
  timeout 20 convert "$E2E_TMP/$1.png" -crop "$2" +repage "$E2E_TMP/$1-$size.png"
  alone_difference "$1-$size" "$size"
}

# The saver's windows, "X,Y WxH" each, sorted, on one line.
saver_windows() {
  for w in $(xdotool search --onlyvisible --name '^Watch Saver$'); do
    xdotool getwindowgeometry "$w" | awk '$1 == "Position:" {p = $2} $1 == "Geometry:" {print p, $2}'
  done | sort | tr '\n' ' '
}

ends_at_once() {  # what
  if wait_exit "$PID" 1; then
    [ "$EXIT_STATUS" = 0 ] && pass "$1 ends the saver, status 0" \
      || fail "$1: exit status $EXIT_STATUS"
  else
    fail "$1: still running 1 s later"
  fi
}

case "$CASE" in
  screen-key)
    geometry=$(xdotool search --onlyvisible --name '^Watch Saver$' getwindowgeometry)
    grep -q 'Position: 0,0' <<<"$geometry" && grep -q 'Geometry: 1024x768' <<<"$geometry" \
      && pass "window at 0,0, 1024x768" || fail "window geometry: $geometry"
    screenshot shot
    for xy in "0 0" "1 1" "1023 0" "0 767" "1023 767" "0 384" "1023 384" "512 0" "512 767"; do
      p=$(pixel shot $xy)
      [ "$p" = FFFFFF ] || fail "margin pixel ($xy) is $p, not white"
    done
    pass "white margin"
    n=$(colours shot 512x384+256+192)
    [ "${n:-0}" -gt 16 ] && pass "the movie shows in the centre ($n colours)" \
      || fail "the centre of the screen is blank ($n colours)"
    [ "$(timeout 5 "$XHELPER" cursor)" = hidden ] && pass "pointer hidden" \
      || fail "pointer not hidden while the saver runs"
    xdotool key shift
    ends_at_once "Shift"
    [ "$(timeout 5 "$XHELPER" cursor)" = shown ] && pass "pointer shown" || fail "pointer hidden"
    ;;
  movie)
    xdotool mousemove 512 384
    ends_at_once "the pointer onto the movie"
    ;;
  margin)
    xdotool mousemove 1 600
    ends_at_once "a pointer move in the margin"
    ;;
  resting)
    sleep 2
    kill -0 "$PID" 2>/dev/null && pass "still running 4 s after start under the resting pointer" \
      || { wait "$PID"; fail "ended (status $?) without the pointer moving"; finish; }
    xdotool mousemove 520 390
    ends_at_once "the pointer moving over the movie"
    ;;
  idle)
    # About 2 s have passed since the window showed.
    sleep 108
    if kill -0 "$PID" 2>/dev/null; then
      pass "still running 110 s after start, without input"
      xdotool key a
      ends_at_once "a key after the cycle"
    else
      wait "$PID"
      fail "ended by itself (status $?) within 110 s"
    fi
    ;;
  monitors)
    geometries=$(saver_windows)
    [ "$geometries" = "0,0 800x600 800,0 1024x768 " ] \
      && pass "a window on each monitor, the saver's on the primary one" \
      || fail "windows at: $geometries"
    screenshot shot
    [ "$(colours shot 800x600+0+0)" = 1 ] && [ "$(pixel shot 400 300)" = FFFFFF ] \
      && pass "the other monitor is white" || fail "the other monitor is not plain white"
    for xy in "800 0" "801 1" "1823 0" "800 767" "1823 767" "802 384" "1821 384" "1312 1"; do
      p=$(pixel shot $xy)
      [ "$p" = FFFFFF ] || fail "margin pixel ($xy) is $p, not white"
    done
    n=$(colours shot 512x384+1056+192)
    [ "${n:-0}" -gt 16 ] && pass "the movie shows in the primary monitor's centre ($n colours)" \
      || fail "the primary monitor's centre is blank ($n colours)"
    d=$(laid_out_as_alone shot 1024x768+800+0)
    [ "$d" -le 40 ] && pass "the primary monitor shows the saver as a screen alone would ($d%)" \
      || fail "the primary monitor's picture differs from the saver's alone: $d%"
    [ "$(timeout 5 "$XHELPER" cursor)" = hidden ] && pass "pointer hidden on the other monitor" \
      || fail "pointer not hidden on the other monitor"
    sleep 2
    kill -0 "$PID" 2>/dev/null && pass "still running 4 s after start, the pointer resting there" \
      || { wait "$PID"; fail "ended (status $?) without the pointer moving"; finish; }
    xdotool mousemove 100 100
    ends_at_once "a pointer move on the other monitor"
    [ "$(timeout 5 "$XHELPER" cursor)" = shown ] && pass "pointer shown" || fail "pointer hidden"
    ;;
  band)
    screenshot shot
    [ "$(colours shot 200x1000+20+40)" = 1 ] && [ "$(pixel shot 100 540)" = FFFFFF ] \
      && [ "$(colours shot 200x1000+1700+40)" = 1 ] && [ "$(colours shot 400x400+760+340)" -gt 16 ] \
      && pass "white bands beside the stage, the movie between them" \
      || fail "the bands are not white or the movie is not between them"
    sleep 2
    kill -0 "$PID" 2>/dev/null && pass "still running 4 s after start, the pointer resting in the band" \
      || { wait "$PID"; fail "ended (status $?) without the pointer moving"; finish; }
    xdotool click 1
    if ms=$(exit_ms "$PID" 2) && [ -n "$ms" ]; then
      wait "$PID"
      status=$?
      [ "$status" = 0 ] && pass "a click in the band ends the saver in $ms ms, status 0" \
        || fail "a click in the band: exit status $status"
    else
      fail "a click in the band: still running 2 s later"
    fi
    ;;
  band-move)
    xdotool mousemove 1850 300
    sleep 0.1
    xdotool mousemove 1850 700
    ends_at_once "a move up and down the band right of the stage"
    ;;
  band-wheel)
    xdotool click 5
    ends_at_once "a wheel step in the band left of the stage"
    ;;
  portrait)
    xdotool mousemove 540 1800
    ends_at_once "a move in the band below the stage"
    ;;
  resize)
    # screen_covered WxH: the saver's window is the screen's size, the screen's edges are
    # white, and the watch shows as a saver started on a screen of that size shows it.
    screen_covered() {
      local size=$1 w=${1%x*} h=${1#*x} geometry xy p d
      for _ in $(seq 1 40); do
        [ "$(xdotool getdisplaygeometry | tr ' ' x)" = "$size" ] && break
        sleep 0.1
      done
      sleep 1
      geometry=$(xdotool search --onlyvisible --name '^Watch Saver$' getwindowgeometry)
      grep -q 'Position: 0,0' <<<"$geometry" && grep -q "Geometry: $size" <<<"$geometry" \
        && pass "$size: the saver's window covers the screen" || fail "$size: window $geometry"
      screenshot "shot-$size"
      for xy in "0 0" "$((w - 1)) 0" "0 $((h - 1))" "$((w - 1)) $((h - 1))" "$((w / 2)) $((h - 1))"; do
        p=$(pixel "shot-$size" $xy)
        [ "$p" = FFFFFF ] || fail "$size: edge pixel ($xy) is $p, not white"
      done
      d=$(laid_out_as_alone "shot-$size" "$size+0+0")
      [ "$d" -le 40 ] && pass "$size: the watch shows as on a screen of that size alone ($d%)" \
        || fail "$size: the picture differs from the saver's alone on that screen: $d%"
      kill -0 "$PID" 2>/dev/null && pass "$size: still running" \
        || { wait "$PID"; fail "$size: the saver ended (status $?)"; finish; }
    }
    ephyr=$(DISPLAY=$OUTER xdotool search --name Xephyr | head -1)
    DISPLAY=$OUTER xdotool windowsize "$ephyr" 1920 1080
    screen_covered 1920x1080
    timeout 5 xrandr -s 800x600 2>/dev/null
    screen_covered 800x600
    xdotool key a
    ends_at_once "a key after the screen changed"
    ;;
  monitors-change)
    set_monitors 1024x768+800+0 800x600+0+0
    sleep 1
    geometries=$(saver_windows)
    [ "$geometries" = "0,0 800x600 800,0 1024x768 " ] \
      && pass "a window on each new monitor, the saver's on the primary one" \
      || fail "windows at: $geometries"
    screenshot shot
    [ "$(colours shot 800x600+0+0)" = 1 ] && [ "$(pixel shot 400 300)" = FFFFFF ] \
      && pass "the new monitor is white" || fail "the new monitor is not plain white"
    d=$(laid_out_as_alone shot 1024x768+800+0)
    [ "$d" -le 40 ] && pass "the primary monitor shows the saver as a screen alone would ($d%)" \
      || fail "the primary monitor's picture differs from the saver's alone: $d%"
    kill -0 "$PID" 2>/dev/null && pass "still running after the monitors changed" \
      || { wait "$PID"; fail "ended (status $?) when the monitors changed"; finish; }
    xdotool mousemove 100 100
    ends_at_once "a pointer move on the new monitor"
    ;;
  grabbed-briefly)
    grep -q '^released' "$E2E_TMP/grab.out" && pass "the helper let the keyboard go" \
      || fail "the helper did not let the keyboard go"
    xdotool key a
    ends_at_once "a key once the saver has the keyboard"
    ;;
  monitors-xinerama)
    geometries=$(saver_windows)
    [ "$geometries" = "0,0 1024x768 0,0 800x600 " ] \
      && pass "a window on each Xinerama screen" || fail "windows at: $geometries"
    screenshot shot
    [ "$(colours shot 224x768+800+0)" = 1 ] && [ "$(colours shot 800x168+0+600)" = 1 ] \
      && [ "$(pixel shot 900 700)" = FFFFFF ] && pass "the second screen is white beside the first" \
      || fail "the second screen is not plain white"
    d=$(laid_out_as_alone shot 800x600+0+0)
    [ "$d" -le 40 ] && pass "the first screen shows the saver as a screen alone would ($d%)" \
      || fail "the first screen's picture differs from the saver's alone: $d%"
    xdotool mousemove 900 700
    ends_at_once "a pointer move on the second screen"
    ;;
  monitors-key)
    xdotool key a
    ends_at_once "a key with the pointer on the other monitor"
    ;;
  monitors-resting)
    sleep 2
    kill -0 "$PID" 2>/dev/null && pass "still running 4 s after start under the resting pointer" \
      || { wait "$PID"; fail "ended (status $?) without the pointer moving"; finish; }
    xdotool mousemove 400 300
    ends_at_once "the pointer moving onto the other monitor"
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
finish
