#!/bin/bash
# The hack as XScreenSaver runs it: the real daemon, as an unprivileged user, on a private Xvfb,
# with the installed watchsaver-hack as its only hack. Activated, it draws the watch movie over
# the screen; deactivated, the hack is gone. Then the settings program's preview, emulated: the
# installed hack started with --window-id on a small window draws the movie scaled to it.
#   xscreensaver_test.sh BUILD_DIR XHELPER
# Skipped (77) where xscreensaver is missing, or where the test runs as root and cannot make
# the unprivileged user that the daemon needs (the daemon refuses to run hacks as root).
. "$(dirname "$0")/lib.sh"
BUILD=$1
XHELPER=$2
USER_NAME=watchsaver-test

for p in xscreensaver xscreensaver-command runuser; do
  command -v "$p" >/dev/null || { echo "no $p here: skipped"; exit 77; }
done

# The installed programs, readable by the daemon's user.
chmod 755 "$E2E_TMP"
timeout 120 cmake --install "$BUILD" --prefix "$E2E_TMP/prefix" >"$E2E_TMP/install.out" 2>&1 \
  || { fail "cmake --install failed: $(tail -3 "$E2E_TMP/install.out")"; finish; }
HACK=$E2E_TMP/prefix/libexec/xscreensaver/watchsaver-hack
TOOL=$E2E_TMP/prefix/bin/watchsaver-tool

# The daemon's user and home, with a configuration whose only hack is ours.
HOME_DIR=$E2E_TMP/home
mkdir -p "$HOME_DIR"
cat >"$HOME_DIR/.xscreensaver" <<CONF
mode: one
selected: 0
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
timeout: 0:30:00
programs: "Watch Saver" $HACK -root \\n
CONF
if [ "$(id -u)" = 0 ]; then
  if ! id -u "$USER_NAME" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$USER_NAME" >"$E2E_TMP/useradd.out" 2>&1 \
      || { echo "cannot add the user $USER_NAME: $(cat "$E2E_TMP/useradd.out"): skipped"; exit 77; }
  fi
  chown -R "$USER_NAME" "$HOME_DIR"
  AS_USER=(runuser -u "$USER_NAME" --)
else
  AS_USER=()
fi
start_xvfb 1024x768x24
AS_USER+=(env HOME="$HOME_DIR" DISPLAY="$DISPLAY")

# The movie as the tool renders it at a size, one second in (the first watch fully shown). The
# sizes are 4:3, the stage's shape, where every scale mode shows the whole stage filling the
# window.
reference() {  # WxH -> $E2E_TMP/ref-WxH/frame-0025.png
  mkdir -p "$E2E_TMP/ref-$1"
  timeout 60 "$TOOL" render "$E2E_TMP/clock.swf" --size "$1" --frames 25 --out "$E2E_TMP/ref-$1" \
    || fail "watchsaver-tool render --size $1 failed"
}
timeout 20 "$TOOL" movie "$E2E_TMP/clock.swf" || fail "watchsaver-tool movie failed"
reference 1024x768
reference 320x240

start_program daemon timeout 300 "${AS_USER[@]}" xscreensaver -no-splash -verbose
DAEMON_PID=$LAST_PID
ready=0
for _ in $(seq 1 100); do
  timeout 5 "${AS_USER[@]}" xscreensaver-command -time >/dev/null 2>&1 && { ready=1; break; }
  sleep 0.1
done
[ $ready = 1 ] || { fail "the daemon did not answer within 10 s"; finish; }
pass "the daemon runs as $("${AS_USER[@]}" id -un)"

timeout 5 "${AS_USER[@]}" xscreensaver-command -activate >"$E2E_TMP/activate.out" 2>&1 \
  || fail "xscreensaver-command -activate: $(cat "$E2E_TMP/activate.out")"
HACK_PID=
for _ in $(seq 1 100); do
  HACK_PID=$(pgrep -f -x "$HACK --?root" | head -1)
  [ -n "$HACK_PID" ] && break
  sleep 0.1
done
[ -n "$HACK_PID" ] || { fail "the daemon did not start the hack within 10 s"; finish; }
pass "the daemon started the hack (pid $HACK_PID, $(ps -o user= -p "$HACK_PID"))"
sleep 2.5
screenshot active
diff=$(drawn_difference active "$E2E_TMP/ref-1024x768/frame-0025.png")
[ "$diff" -le 40 ] && pass "the screen shows the watch movie (${diff}% of it differs: the hands)" \
  || fail "the screen is not the watch movie: ${diff}% of the drawing differs"

timeout 5 "${AS_USER[@]}" xscreensaver-command -deactivate >"$E2E_TMP/deactivate.out" 2>&1 \
  || fail "xscreensaver-command -deactivate: $(cat "$E2E_TMP/deactivate.out")"
gone=0
for _ in $(seq 1 100); do
  process_ended "$HACK_PID" && { gone=1; break; }
  sleep 0.05
done
[ $gone = 1 ] && pass "deactivated: the hack is gone" || fail "the hack still runs 5 s after -deactivate"
timeout 5 "${AS_USER[@]}" xscreensaver-command -exit >/dev/null 2>&1
wait_exit "$DAEMON_PID" 5 || fail "the daemon still runs 5 s after -exit"

# The settings program's preview: the hack on a small window of someone else's, named the way
# that program names it (--window-id 0x2A00007).
start_program win "$XHELPER" window 320 240
wait_for_line "$E2E_TMP/win.out" '^0x' 5 || { fail "no preview window"; finish; }
WIN=$(printf '0x%X' "$(head -1 "$E2E_TMP/win.out")")
start_program preview "$HACK" --window-id "$WIN"
PREVIEW_PID=$LAST_PID
sleep 2.5
timeout 20 import -window root -crop 320x240+0+0 +repage "$E2E_TMP/preview.png"
diff=$(drawn_difference preview "$E2E_TMP/ref-320x240/frame-0025.png")
[ "$diff" -le 40 ] && pass "the preview shows the movie scaled to 320x240 (${diff}% differs)" \
  || fail "the preview is not the movie at 320x240: ${diff}% of the drawing differs"
kill -TERM "$PREVIEW_PID"
wait_exit "$PREVIEW_PID" 2 && [ "$EXIT_STATUS" = 0 ] && pass "the preview ends on SIGTERM" \
  || fail "the preview did not end with status 0 on SIGTERM"
finish
