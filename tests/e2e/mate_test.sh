#!/bin/bash
# MATE's screen saver with the installed package: it finds the hack in its list (the .desktop
# file the package puts in the screen savers' folder), runs it in its own window when told to
# activate, with the watch drawn there, and ends it when told to deactivate. Run by
# package_test.sh after installing the package, as an unprivileged user (made for it when run
# as root).
#   mate_test.sh
. "$(dirname "$0")/as_user.sh" "$@"
. "$(dirname "$0")/lib.sh"
HACK=/usr/libexec/xscreensaver/watchsaver-hack
for c in mate-screensaver mate-screensaver-command gsettings dbus-daemon; do
  command -v "$c" >/dev/null || { fail "$c is not installed"; finish; }
done

start_xvfb 1024x768x24
export HOME=$E2E_TMP/home XDG_RUNTIME_DIR=$E2E_TMP/run XDG_CURRENT_DESKTOP=MATE
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
bus=$(timeout 10 dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$E2E_TMP/bus.pid")
[ -n "$bus" ] || { fail "no session bus"; finish; }
E2E_PIDS+=("$(cat "$E2E_TMP/bus.pid")")
export DBUS_SESSION_BUS_ADDRESS=$bus
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-watchsaver-hack']"
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false

start_program mate mate-screensaver --no-daemon --debug
sleep 2
timeout 10 mate-screensaver-command --activate >/dev/null || fail "mate-screensaver-command --activate"
pid=
for i in $(seq 1 100); do
  pid=$(pgrep -u "$(id -u)" -xf "$HACK -root")
  [ -n "$pid" ] && break
  sleep 0.1
done
if [ -z "$pid" ]; then
  fail "mate-screensaver did not run the hack: $(grep -a 'Setting command' "$E2E_TMP/mate.out" | tail -1)"
  finish
fi
pass "mate-screensaver lists the hack and runs it"
tr '\0' '\n' <"/proc/$pid/environ" | grep -q '^XSCREENSAVER_WINDOW=' \
  && pass "in a window of its own (XSCREENSAVER_WINDOW)" || fail "no XSCREENSAVER_WINDOW"
sleep 2
screenshot mate
n=$(colours mate 512x384+256+192)
[ "${n:-0}" -gt 16 ] && pass "the watch is drawn in mate-screensaver's window ($n colours)" \
  || fail "mate-screensaver's window shows no watch ($n colours)"
timeout 10 mate-screensaver-command --deactivate >/dev/null || fail "--deactivate"
for i in $(seq 1 100); do
  process_ended "$pid" && break
  sleep 0.05
done
process_ended "$pid" && pass "--deactivate ends the hack" || fail "the hack runs on after --deactivate"
finish
