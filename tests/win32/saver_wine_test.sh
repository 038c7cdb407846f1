#!/bin/bash
# WatchSaver.scr, the real program, under Wine in a virtual display. The cases share one Wine
# prefix, made in a temporary folder; Wine's server is ended after every case and at the end.
#   saver_wine_test.sh WINE64 SCR PREVIEW_HOST XHELPER CASE...
# CASE:
#   screen-key  on 1024 x 768 the window covers the screen, the first watch shows centred on
#               white, the pointer is hidden, the window is not in the taskbar; a key ends the program within 2 s (status 0) and
#               the pointer shows again; prints the time from start to the first frame
#   movie       the pointer moving onto the movie ends the program within 2 s
#   margin      a pointer move in the margin ends it within 2 s
#   idle        started with the pointer resting over the movie: the window appearing under it
#               and the pointer being hidden are no movement; the saver is still running after
#               110 s without input (past one cycle of the watches); a key then ends it
#   preview     "/p <HWND>" makes a child window of its own in a window that the test makes,
#               covers nothing else, and ends when that window is destroyed
#   preview-child  the same in a box that is itself a child window of a dialog-like window
#   configure   "/c" shows a small message box that does not cover the screen; Enter ends it
#   band        on 1920 x 1080, the bands beside the stage plain white and the movie on it; the
#               pointer resting in a band: a click there ends the saver; prints the time from
#               the click to the end
#   band-wheel  on 1920 x 1080, a wheel step, then (a second saver) a move, in a band end it
#   deactivate  another program taking the foreground ends the saver
#   twice       a second saver started while one runs ends at once; the first goes on
#   arguments   "/a" ends at once without a window; no argument opens the settings box
#   resize      the screen (a resizable Xephyr) changes size while the saver runs: it covers
#               the new screen, the watch centred, and runs on
#   monitors    two monitors (Xinerama in Xephyr): the movie on the primary one, the other one
#               white; a pointer move on the other monitor ends the saver
. "$(dirname "$0")/../e2e/lib.sh"
WINE64=$1 SCR=$2 PREVIEW_HOST=$3 XHELPER=$4
shift 4
WINESERVER=$(dirname "$WINE64")/wineserver

export WINEPREFIX=$E2E_TMP/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_cleanup() {
  timeout 20 "$WINESERVER" -k 2>/dev/null
  e2e_cleanup
}
trap wine_cleanup EXIT

# Ends every Windows process of the prefix and waits until its server has gone.
wine_stop() {
  timeout 20 "$WINESERVER" -k 2>/dev/null
  timeout 20 "$WINESERVER" -w 2>/dev/null
}

# A Windows path for a file of this machine (Wine's drive Z: is the root).
windows_path() { echo "Z:${1//\//\\}"; }

# Starts Xephyr with two monitors side by side (800 x 600 and 640 x 480) inside a private Xvfb,
# its RandR off so that Wine takes the monitors from Xinerama, and exports DISPLAY.
start_two_monitors() {
  start_xvfb 1600x700x24
  start_x_server 500 Xephyr -screen 800x600 -screen 640x480 +xinerama -extension RANDR \
    -nolisten tcp -ac
}

# Starts the saver with ARGS; sets PID and START_NS.
start_saver() {
  START_NS=$(date +%s%N)
  start_program saver "$WINE64" "$SCR" "$@"
  PID=$LAST_PID
}

# Waits until the saver's window shows (at most 30 s).
saver_window() {
  if ! timeout 30 xdotool search --sync --onlyvisible --name '^Watch Saver$' >/dev/null 2>&1; then
    if wait_exit "$PID" 1; then fail "the saver ended at start, status $EXIT_STATUS"
    else fail "no saver window within 30 s"; fi
    return 1
  fi
}

# Waits (at most 20 s) until the region shows the movie: more than 16 colours.
movie_shows() {  # SHOT GEOMETRY
  local i n
  for i in $(seq 1 80); do
    screenshot "$1"
    n=$(colours "$1" "$2")
    [ "${n:-0}" -gt 16 ] && return 0
    sleep 0.25
  done
  return 1
}


still_running() {  # WHAT
  if kill -0 "$PID" 2>/dev/null; then pass "$1"; return 0; fi
  wait "$PID"
  fail "ended (status $?) before: $1"
  return 1
}

case_screen_key() {
  xdotool mousemove 1 1
  start_saver /s
  saver_window || return
  if movie_shows first 512x384+256+192; then
    local ms=$(( ($(date +%s%N) - START_NS) / 1000000 ))
    pass "the first frame shows $ms ms after start"
  else
    fail "the centre of the screen stays blank"
  fi
  local geometry
  geometry=$(xdotool search --onlyvisible --name '^Watch Saver$' getwindowgeometry)
  grep -q 'Position: 0,0' <<<"$geometry" && grep -q 'Geometry: 1024x768' <<<"$geometry" \
    && pass "window at 0,0, 1024x768" || fail "window geometry: $geometry"
  sleep 1
  screenshot shot
  local xy p
  for xy in "0 0" "1 1" "1023 0" "0 767" "1023 767" "0 384" "1023 384" "512 0" "512 767"; do
    p=$(pixel shot $xy)
    [ "$p" = FFFFFF ] || fail "margin pixel ($xy) is $p, not white"
  done
  pass "white margin"
  # The movie is centred: its stage fills the player, so the left and right halves, and the top
  # and bottom, both show some of it.
  local part
  for part in 400x700+100+30 400x700+524+30; do
    [ "$(colours shot $part)" -gt 8 ] || fail "nothing of the movie in $part"
  done
  [ "$(timeout 5 "$XHELPER" cursor)" = hidden ] && pass "pointer hidden" \
    || fail "pointer not hidden while the saver runs"
  # A tool window: Wine tells the desktop to leave it out of the taskbar and the switcher.
  local w
  for w in $(xdotool search --onlyvisible --name '^Watch Saver$'); do
    xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR \
      || fail "window $w is not left out of the taskbar: $(xprop -id "$w" _NET_WM_STATE)"
  done
  pass "not in the taskbar"
  xdotool key shift
  ends_within 2 "Shift"
  [ "$(timeout 5 "$XHELPER" cursor)" = shown ] && pass "pointer shown again" \
    || fail "pointer still hidden"
}

case_movie() {
  xdotool mousemove 1 1
  start_saver /s
  saver_window || return
  sleep 3  # the movie starts and sends its start-up command
  still_running "running 3 s after its window showed" || return
  xdotool mousemove 512 384
  ends_within 2 "the pointer onto the movie"
}

case_margin() {
  xdotool mousemove 1 1
  start_saver /s
  saver_window || return
  sleep 3
  still_running "running 3 s after its window showed" || return
  xdotool mousemove 1 600
  ends_within 2 "a pointer move in the margin"
}

case_idle() {
  xdotool mousemove 512 384
  start_saver /s
  saver_window || return
  sleep 4
  still_running "still running 4 s after start under the resting pointer" || return
  sleep 106
  still_running "still running 110 s after start, without input" || return
  xdotool key a
  ends_within 2 "a key after the cycle"
}

# The preview in a box that the host makes: a window of its own, or with "child" a child
# window of a dialog-like window that keeps painting itself over it. Wine shows no drawing of
# one program's window inside another's, so what is seen here is the preview's window: the
# saver's own child window fills the box, nothing else is covered or hidden, and the preview
# ends when the box goes. (On Windows that child window shows the movie.)
case_preview() {  # [child]
  local go=$E2E_TMP/preview.go what=${1:-top-level}
  rm -f "$go"
  start_program host "$WINE64" "$PREVIEW_HOST" "$SCR" 100 100 320 240 "$(windows_path "$go")" "$@"
  local host=$LAST_PID
  if ! wait_for_line "$E2E_TMP/host.out" '^(window inside|no window inside)' 40; then
    fail "$what box: the preview host did not start the saver"
    return
  fi
  grep -q "^window inside: the saver's WatchSaverPreview 320x240 child" "$E2E_TMP/host.out" \
    && pass "$what box: the saver's own child window fills it" \
    || fail "$what box: $(grep 'window inside' "$E2E_TMP/host.out")"
  sleep 1
  screenshot preview
  local p xy
  for xy in "20 20" "600 600" "1000 700" "500 200"; do
    p=$(pixel preview $xy)
    [ "$p" = 000000 ] || fail "pixel ($xy) outside the preview window is $p: the screen is covered"
  done
  [ "$(timeout 5 "$XHELPER" cursor)" = shown ] && pass "$what box: pointer not hidden" \
    || fail "the preview hid the pointer"
  touch "$go"
  if wait_for_line "$E2E_TMP/host.out" '^(ended|still running)' 15; then
    grep -q '^ended 0' "$E2E_TMP/host.out" \
      && pass "$what box: the preview ends with its box" \
      || fail "the preview: $(tail -1 "$E2E_TMP/host.out")"
  else
    fail "the preview host did not finish"
  fi
  wait_exit "$host" 5 || true
}

# On 1920 x 1080 (16:9) with the pointer resting in the band left of the stage, a click there
# ends the saver; prints the time from the click to the end of the process.
case_band() {
  export DISPLAY=$WIDE
  xdotool mousemove 100 540
  start_saver /s
  saver_window || return
  sleep 3
  still_running "running 3 s after its window showed, the pointer resting in the band" || return
  # The bands beside the 4:3 stage are white from edge to edge (the player's pixels hold the
  # stage alone; the bands are filled in), and the stage shows the movie.
  screenshot wide
  local band plain=1
  for band in "230x1080+0+0 100" "230x1080+1690+0 1800"; do
    set -- $band
    [ "$(colours wide "$1")" = 1 ] && [ "$(pixel wide "$2" 540)" = FFFFFF ] \
      || { plain=0; fail "the band $1 is not plain white"; }
  done
  [ "$(colours wide 400x400+760+340)" -gt 8 ] || { plain=0; fail "nothing of the movie on the stage"; }
  [ $plain = 1 ] && pass "white bands beside the stage, the movie on it"
  xdotool click 1
  local ms
  if ms=$(exit_ms "$PID" 3) && [ -n "$ms" ]; then
    wait "$PID"
    local status=$?
    [ "$status" = 0 ] && pass "a click in the band ends the saver in $ms ms, status 0" \
      || fail "a click in the band: exit status $status"
  else
    fail "a click in the band: still running 3 s later"
  fi
}

# On 1920 x 1080, a wheel step in the band right of the stage, and a move up that band, each
# end the saver.
case_band_wheel() {
  export DISPLAY=$WIDE
  xdotool mousemove 1850 300
  start_saver /s
  saver_window || return
  sleep 3
  still_running "running 3 s after its window showed" || return
  xdotool click 5
  ends_within 2 "a wheel step in the band right of the stage"
  wine_stop
  xdotool mousemove 1850 700
  start_saver /s
  saver_window || return
  sleep 3
  xdotool mousemove 1850 300
  ends_within 2 "a move up the band right of the stage"
}

# Another program taking the foreground (Wine's notepad, which activates its window as it
# starts) ends the saver: keys would go there unseen.
case_deactivate() {
  xdotool mousemove 1 1
  start_saver /s
  saver_window || return
  sleep 3
  still_running "running 3 s after its window showed" || return
  start_program notepad "$WINE64" notepad
  ends_within 10 "another program taking the foreground"
}

# Windows may start a second saver while one runs: the second ends at once, status 0, and the
# first goes on until a key.
case_twice() {
  xdotool mousemove 1 1
  start_saver /s
  saver_window || return
  local first=$PID
  sleep 3
  start_program second "$WINE64" "$SCR" /s
  local second=$LAST_PID
  if wait_exit "$second" 10; then
    [ "$EXIT_STATUS" = 0 ] && pass "the second saver ends at once, status 0" \
      || fail "the second saver: exit status $EXIT_STATUS"
  else
    fail "the second saver still runs beside the first"
  fi
  [ "$(xdotool search --onlyvisible --name '^Watch Saver$' | wc -l)" = 1 ] \
    && pass "one saver window" || fail "more than one saver window"
  PID=$first
  still_running "the first saver goes on" || return
  xdotool key a
  ends_within 2 "a key"
}

# "/a" (the password of old Windows versions) does nothing and ends with status 0, and no
# argument (Configure in the file's menu) opens the settings box as /c does.
case_arguments() {
  start_saver /a
  if wait_exit "$PID" 15; then
    [ "$EXIT_STATUS" = 0 ] && pass "/a ends at once, status 0" || fail "/a: exit status $EXIT_STATUS"
  else
    fail "/a: still running 15 s later"
  fi
  [ -z "$(xdotool search --onlyvisible --name '^Watch Saver$' 2>/dev/null)" ] \
    && pass "/a shows no window" || fail "/a shows a window"
  start_saver
  if ! timeout 30 xdotool search --sync --onlyvisible --name '^Watch Saver$' >/dev/null 2>&1; then
    fail "no argument: no settings box within 30 s"
    return
  fi
  sleep 1
  local geometry w
  geometry=$(xdotool search --onlyvisible --name '^Watch Saver$' getwindowgeometry | grep Geometry)
  w=${geometry##* }
  w=${w%x*}
  [ "${w:-1024}" -lt 800 ] && pass "no argument: the settings box ($geometry)" \
    || fail "no argument: a large window: $geometry"
  xdotool search --onlyvisible --name '^Watch Saver$' windowfocus --sync key Return
  ends_within 5 "Enter on the settings box"
}

# In a resizable Xephyr of 1024 x 768 the screen shrinks to 800 x 600 and grows to 1280 x 1024
# (xrandr -s) while the saver runs: Wine tells the saver, which covers the new screen with the
# watch centred, and runs on.
case_resize() {
  start_xvfb 1400x1100x24
  start_x_server 500 Xephyr -screen 1024x768 -resizeable -nolisten tcp -ac
  xdotool mousemove 1 1
  start_saver /s
  saver_window || return
  movie_shows resize 400x300+312+234 || { fail "nothing drawn at 1024x768"; return; }
  local size w h geometry xy p
  for size in 800x600 1280x1024; do
    w=${size%x*} h=${size#*x}
    timeout 5 xrandr -s "$size" 2>/dev/null
    # Wine tells the program nothing: the saver looks for a change every ten seconds.
    local i
    for i in $(seq 1 30); do
      sleep 0.5
      geometry=$(xdotool search --onlyvisible --name '^Watch Saver$' getwindowgeometry)
      grep -q "Geometry: $size" <<<"$geometry" && break
    done
    sleep 1  # and draws the new picture
    grep -q "Geometry: $size" <<<"$geometry" && pass "$size: the saver's window covers the screen" \
      || fail "$size: window $geometry"
    if movie_shows "resize-$size" "$((w / 2))x$((h / 2))+$((w / 4))+$((h / 4))"; then
      pass "$size: the movie shows in the middle"
    else
      fail "$size: the middle of the screen is blank"
    fi
    for xy in "0 0" "$((w - 1)) 0" "0 $((h - 1))" "$((w - 1)) $((h - 1))"; do
      p=$(pixel "resize-$size" $xy)
      [ "$p" = FFFFFF ] || fail "$size: corner ($xy) is $p, not white"
    done
    # The watch is centred: its left and right quarters both show some of it.
    [ "$(colours "resize-$size" "$((w / 4))x$((h / 2))+$((w / 4))+$((h / 4))")" -gt 8 ] \
      && [ "$(colours "resize-$size" "$((w / 4))x$((h / 2))+$((w / 2))+$((h / 4))")" -gt 8 ] \
      || fail "$size: the watch is not centred"
    still_running "$size: still running" || return
  done
  xdotool key a
  ends_within 2 "a key after the screen changed"
}

case_configure() {
  start_saver /c
  if ! timeout 30 xdotool search --sync --onlyvisible --name '^Watch Saver$' >/dev/null 2>&1; then
    fail "no message box within 30 s"
    return
  fi
  sleep 1
  local geometry
  geometry=$(xdotool search --onlyvisible --name '^Watch Saver$' getwindowgeometry | grep Geometry)
  local w=${geometry##* }
  w=${w%x*}
  [ "${w:-1024}" -lt 800 ] && pass "a small window: $geometry" || fail "a large window: $geometry"
  screenshot configure
  local xy p
  for xy in "2 2" "1021 2" "2 765" "1021 765"; do
    p=$(pixel configure $xy)
    [ "$p" = 000000 ] || fail "pixel ($xy) is $p: the screen is covered"
  done
  still_running "the settings box stays until answered" || return
  # Without a window manager nobody gives the box the keyboard: the test does.
  xdotool search --onlyvisible --name '^Watch Saver$' windowfocus --sync key Return
  ends_within 5 "Enter on the settings box"
}

case_monitors() {
  start_two_monitors
  xdotool mousemove 1 1
  start_saver /s
  saver_window || return
  if movie_shows monitors 400x300+200+150; then
    pass "the movie plays on the primary monitor"
  else
    fail "nothing drawn on the primary monitor"
  fi
  local xy p
  for xy in "801 1" "1439 1" "1100 240" "801 479" "1439 479" "2 2" "797 597"; do
    p=$(pixel monitors $xy)
    [ "$p" = FFFFFF ] || fail "pixel ($xy) is $p, not white"
  done
  pass "both monitors covered, the second one white"
  still_running "running on two monitors" || return
  xdotool mousemove 1100 300
  ends_within 2 "a pointer move on the second monitor"
}

# One Xvfb for the cases on one monitor; Wine's prefix is made once, on it.
start_xvfb 1024x768x24
if ! timeout 180 "$WINE64" wineboot -i >"$E2E_TMP/wineboot.out" 2>&1; then
  fail "cannot make the Wine prefix"
  finish
fi
wine_stop
ONE_MONITOR=$DISPLAY
start_xvfb 1920x1080x24
WIDE=$DISPLAY
for c in "$@"; do
  echo "--- $c"
  export DISPLAY=$ONE_MONITOR
  case "$c" in
    screen-key) case_screen_key ;;
    movie) case_movie ;;
    margin) case_margin ;;
    idle) case_idle ;;
    preview) case_preview ;;
    preview-child) case_preview child ;;
    band) case_band ;;
    band-wheel) case_band_wheel ;;
    deactivate) case_deactivate ;;
    twice) case_twice ;;
    arguments) case_arguments ;;
    resize) case_resize ;;
    configure) case_configure ;;
    monitors) case_monitors ;;
    *) fail "unknown case $c" ;;
  esac
  [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null
  PID=
  wine_stop
done
finish
