#!/bin/bash
# The real saver on a real Wayland compositor: Debian's sway, headless, as an unprivileged user
# (sway refuses root: run as root, this script runs itself again as the user ws-wayland-test,
# made for it). Keys come from wtype, the pointer from ws_wlhelper (a virtual pointer),
# screenshots from grim.
#   wayland_test.sh SAVER WLHELPER TOOL CASE
# Cases:
#   screen-key   the saver covers the output, laid out as the simulated platform lays it out,
#                the pointer hidden over it; a key ends it
#   move         the pointer moving onto the watch ends it
#   band-move    the pointer moving in the band beside the stage ends it
#   click-band   a click in the band ends it
#   wheel-band   a wheel step in the band ends it
#   resting      a resting pointer does not end it
#   shapes       4:3, 21:9 and portrait outputs: covered and laid out, a click beside the stage
#                ends it
#   two-outputs  both outputs covered, the watch on the first, the other white
#   resize       the output changes size while the saver runs: covered again, laid out anew
#   scale        an output of scale 2: the picture at the output's real pixels, not enlarged
#   swayidle     swayidle starts it after its timeout, a key ends it, and it starts again
#   weston       on weston (headless, its GL renderer on the processor), which lets go of a
#                buffer as soon as it has read it: the saver draws each frame over the last one
#                in one buffer, and seconds of such frames later its picture is the simulated
#                platform's at that moment, pixel for pixel; SIGTERM ends it, status 0
. "$(dirname "$0")/as_user.sh" "$@"
. "$(dirname "$0")/lib.sh"
SAVER=$1 WLHELPER=$2 TOOL=$3 CASE=$4
for f in "$SAVER" "$WLHELPER" "$TOOL"; do
  [ -x "$f" ] || { fail "$(id -un) cannot run $f"; finish; }
done
for c in sway grim wtype swayidle swaymsg; do
  command -v "$c" >/dev/null || { fail "$c is not installed"; finish; }
done
unset DISPLAY

# start_sway OUTPUTS [CONFIG-LINE...]: a headless sway with OUTPUTS outputs.
start_sway() {
  local outputs=$1 i
  shift
  export XDG_RUNTIME_DIR=$E2E_TMP/run
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  printf '%s\n' "default_border none" "$@" >"$E2E_TMP/sway.conf"
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_HEADLESS_OUTPUTS=$outputs timeout 300 sway -c "$E2E_TMP/sway.conf" \
    >"$E2E_TMP/sway.log" 2>&1 &
  E2E_PIDS+=($!)
  for i in $(seq 1 100); do
    WAYLAND_DISPLAY=$(ls "$XDG_RUNTIME_DIR" 2>/dev/null | grep -m1 '^wayland-[0-9]*$')
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1)
    if [ -n "$WAYLAND_DISPLAY" ] && [ -n "$SWAYSOCK" ] &&
      SWAYSOCK=$SWAYSOCK swaymsg -t get_version >/dev/null 2>&1
    then
      export WAYLAND_DISPLAY SWAYSOCK
      return 0
    fi
    sleep 0.1
  done
  fail "sway did not start: $(tail -3 "$E2E_TMP/sway.log")"
  finish
}

# The virtual pointer: pointer COMMAND... waits until ws_wlhelper has done it.
POINTER_DONE=0
start_pointer() {  # W H of the box over all outputs
  mkfifo "$E2E_TMP/pointer.in"
  "$WLHELPER" pointer "$1" "$2" <"$E2E_TMP/pointer.in" >"$E2E_TMP/pointer.out" \
    2>"$E2E_TMP/pointer.err" &
  E2E_PIDS+=($!)
  exec 7>"$E2E_TMP/pointer.in"
  wait_for_line "$E2E_TMP/pointer.out" '^ready$' 5 || { fail "no virtual pointer"; finish; }
}
pointer() {
  echo "$*" >&7
  POINTER_DONE=$((POINTER_DONE + 1))
  local i
  for i in $(seq 1 100); do
    [ "$(grep -c '^done$' "$E2E_TMP/pointer.out")" -ge "$POINTER_DONE" ] && return 0
    sleep 0.02
  done
  fail "the virtual pointer did not do \"$*\""
}

shot() {  # NAME [OUTPUT]: a screenshot as $E2E_TMP/NAME.png, with the pointer drawn in
  rm -f "$E2E_TMP/$1.png"
  timeout 20 grim -c ${2:+-o "$2"} "$E2E_TMP/$1.png" || fail "grim could not take $1"
}

start_saver() {
  start_program saver "$SAVER"
  PID=$LAST_PID
  local i
  for i in $(seq 1 100); do
    [ -n "$(swaymsg -t get_tree | grep '"app_id": "watchsaver"')" ] && break
    sleep 0.1
  done
  # The movie starts and sends its start-up command, which spends the grace.
  sleep 2
  kill -0 "$PID" 2>/dev/null || { fail "the saver ended at start: $(cat "$E2E_TMP/saver.err")"; finish; }
}

# alike_pairs SHOT: of the pairs of pixels side by side, not both white, that start at an even
# column and at an odd one, how many per thousand are alike.
alike_pairs() {
  timeout 60 convert "$E2E_TMP/$1.png" -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk -v w=1920 '{ x = (NR - 1) % w; p = $1 "," $2 "," $3
      if (x > 0 && !(p == "255,255,255" && last == "255,255,255")) {
        k = (x - 1) % 2; n[k]++; if (p == last) same[k]++ }
      last = p }
      END { if (n[0] && n[1]) printf "%d %d\n", 1000 * same[0] / n[0], 1000 * same[1] / n[1] }'
}

covered_as_alone() {  # SHOT W H WHAT
  local w=$2 h=$3 xy p d
  for xy in "0 0" "$((w - 1)) 0" "0 $((h - 1))" "$((w - 1)) $((h - 1))"; do
    p=$(pixel "$1" $xy)
    [ "$p" = FFFFFF ] || fail "$4: corner ($xy) is $p, not white"
  done
  d=$(alone_difference "$1" "${w}x$h")
  [ "$d" -le 20 ] && pass "$4: covered and laid out as on a ${w}x$h screen ($d % differs)" \
    || fail "$4: not laid out as on a ${w}x$h screen ($d % differs)"
}

case "$CASE" in
  screen-key)
    start_sway 1 "output HEADLESS-1 resolution 1920x1080"
    start_pointer 1920 1080
    pointer move 100 540
    shot before
    start_saver
    shot running
    covered_as_alone running 1920 1080 "1920x1080"
    # The pointer rests in the band at (100, 540): drawn there before the saver, not over it.
    [ "$(colours before 24x24+100+540)" -gt 1 ] || fail "grim draws no pointer: cannot tell"
    [ "$(colours running 24x24+100+540)" = 1 ] && pass "pointer hidden" \
      || fail "the pointer shows over the saver"
    wtype -s 300 a
    ends_within 2 "a key"
    ;;
  move | band-move | click-band | wheel-band)
    start_sway 1 "output HEADLESS-1 resolution 1920x1080"
    start_pointer 1920 1080
    pointer move 100 540
    start_saver
    case "$CASE" in
      move) pointer move 960 540 ;;
      band-move) pointer move 100 700 ;;
      click-band) pointer down && pointer up ;;
      wheel-band) pointer wheel ;;
    esac
    ends_within 1 "$CASE"
    ;;
  resting)
    start_sway 1 "output HEADLESS-1 resolution 1920x1080"
    start_pointer 1920 1080
    pointer move 100 540
    start_saver
    sleep 3
    kill -0 "$PID" 2>/dev/null && pass "still running 5 s after start under the resting pointer" \
      || fail "ended without the pointer moving"
    ;;
  shapes)
    # 4:3, 21:9 and portrait (16:9 is every other case's): covered and laid out as on such a
    # screen, and a click where the stage leaves the output bare (the margin, a band beside,
    # a band above) ends it.
    for shape in "1024x768 2 384" "2560x1080 100 540" "1080x1920 540 100"; do
      read -r size x y <<<"$shape"
      w=${size%x*} h=${size#*x}
      start_sway 1 "output HEADLESS-1 resolution $size"
      start_pointer "$w" "$h"
      pointer move "$x" "$y"
      start_saver
      shot "shape-$size"
      covered_as_alone "shape-$size" "$w" "$h" "$size"
      pointer down && pointer up
      ends_within 1 "$size: a click beside the stage"
      exec 7>&-
      kill "${E2E_PIDS[@]}" 2>/dev/null
      sleep 0.5
      rm -rf "$E2E_TMP/run" "$E2E_TMP/pointer.in"
      POINTER_DONE=0
    done
    ;;
  two-outputs)
    start_sway 2 "output HEADLESS-1 resolution 1280x720 position 0 0" \
      "output HEADLESS-2 resolution 1024x768 position 1280 0"
    start_saver
    shot first HEADLESS-1
    shot second HEADLESS-2
    covered_as_alone first 1280 720 "the first output"
    [ "$(colours second 1024x768+0+0)" = 1 ] && [ "$(pixel second 500 400)" = FFFFFF ] \
      && pass "the second output is white" || fail "the second output is not plain white"
    wtype -s 300 a
    ends_within 2 "a key"
    ;;
  resize)
    start_sway 1 "output HEADLESS-1 resolution 1920x1080"
    start_saver
    swaymsg output HEADLESS-1 resolution 1280x720 >/dev/null
    sleep 1.5
    shot resized
    covered_as_alone resized 1280 720 "resized to 1280x720"
    kill -0 "$PID" 2>/dev/null && pass "runs on after the change" || fail "ended on the change"
    ;;
  scale)
    start_sway 1 "output HEADLESS-1 resolution 1920x1080 scale 2"
    start_saver
    shot scaled
    covered_as_alone scaled 1920 1080 "scale 2"
    # Enlarged from 960x540, every two pixels side by side from an even column would be alike;
    # drawn at the output's real size, they are no more alike than those from odd columns.
    # Counted over the pairs that are not both white, here and, to show that the count tells
    # the two apart, in the same picture halved and doubled again.
    timeout 20 convert "$E2E_TMP/scaled.png" -sample 50% -sample 200% "$E2E_TMP/doubled.png"
    read -r even odd <<<"$(alike_pairs scaled)"
    read -r even2 odd2 <<<"$(alike_pairs doubled)"
    [ -n "$even2" ] && [ $((even2 - odd2)) -ge 300 ] \
      || fail "the count does not tell a doubled picture (even $even2, odd $odd2 per thousand)"
    [ -n "$even" ] && [ $((even - odd)) -lt 100 ] \
      && pass "sharp at scale 2 (pairs alike per thousand: even $even, odd $odd; doubled $even2, $odd2)" \
      || fail "enlarged at scale 2 (pairs alike per thousand: even $even, odd $odd)"
    ;;
  swayidle)
    start_sway 1 "output HEADLESS-1 resolution 1280x720"
    timeout 120 swayidle -w timeout 3 "$SAVER" >"$E2E_TMP/swayidle.out" 2>&1 &
    E2E_PIDS+=($!)
    running() { pgrep -u "$(id -u)" -xf "$SAVER" >/dev/null; }
    for round in 1 2; do
      for i in $(seq 1 100); do running && break; sleep 0.1; done
      running && pass "swayidle started the saver (round $round)" \
        || { fail "swayidle did not start the saver (round $round)"; break; }
      sleep 2.5
      wtype -s 300 a
      for i in $(seq 1 40); do running || break; sleep 0.05; done
      running && fail "a key did not end the saver (round $round)" \
        || pass "a key ended it (round $round)"
    done
    ;;
  weston)
    for c in weston weston-screenshooter; do
      command -v "$c" >/dev/null || { fail "$c is not installed"; finish; }
    done
    export XDG_RUNTIME_DIR=$E2E_TMP/run
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    # The screenshooter writes where it is run.
    cd "$E2E_TMP" || finish
    timeout 120 weston --backend=headless-backend.so --width=1920 --height=1080 --use-gl \
      --debug --socket=wl-e2e >"$E2E_TMP/weston.log" 2>&1 &
    E2E_PIDS+=($!)
    for i in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/wl-e2e" ] && break; sleep 0.1; done
    export WAYLAND_DISPLAY=wl-e2e
    start_program saver "$SAVER"
    PID=$LAST_PID
    sleep 6
    kill -0 "$PID" 2>/dev/null || { fail "the saver ended at start: $(cat "$E2E_TMP/saver.err")"; finish; }
    shm=$(awk '/^RssShmem/ { print $2 }' /proc/"$PID"/status)
    [ "$shm" -le $((1920 * 1080 * 4 / 1024)) ] \
      && pass "one buffer of shared memory ($shm kB): each frame drawn over the last" \
      || fail "$shm kB of shared memory: more than one buffer"
    # The picture at three tenths into a second, the simulated one at the same time of day: the
    # hands stand where they stood at the whole second.
    while [ "$(date +%N | cut -c1)" != 3 ]; do sleep 0.02; done
    now=$(date +%s.%N)
    timeout 20 weston-screenshooter >/dev/null 2>&1
    shot=$(ls "$E2E_TMP"/wayland-screenshot-*.png 2>/dev/null | head -1)
    if [ -z "$shot" ]; then
      fail "weston took no screenshot"
    else
      start=$(date -d "@$((${now%.*} - 5)).${now#*.}" '+%F %T.%3N')
      timeout 60 "$TOOL" simulate --start "$start" --screen 1920x1080 --until 5.1 \
        --snapshot "5=$E2E_TMP/weston-alone.png" >/dev/null
      d=$(timeout 20 compare -metric AE "$shot" "$E2E_TMP/weston-alone.png" null: 2>&1)
      [ "${d%% *}" = 0 ] && pass "after seconds of frames, the picture of a saver alone at that time" \
        || fail "$d pixels differ from the picture of a saver alone at that time"
    fi
    kill -TERM "$PID"
    ends_within 2 "SIGTERM"
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
finish
