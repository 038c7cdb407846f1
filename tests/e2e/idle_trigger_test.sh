#!/bin/bash
# The full-screen saver started by the X server's idle timer, the standard way: `xset s 2`, then
# `xss-lock -- watchsaver`. After two idle seconds the saver appears, a key ends it, and it
# appears again after the next idle period.
#   idle_trigger_test.sh WATCHSAVER
# xss-lock also asks the login manager (systemd-logind, on the system bus) for its session and
# cannot run without one: it gets a stand-in on a private bus (logind_standin.py), which needs
# no login manager here and leaves the session of whoever runs the test alone. Skipped (77)
# where xss-lock, xset, dbus-daemon or Python's D-Bus modules are missing.
. "$(dirname "$0")/lib.sh"
SAVER=$1
PYTHON=/usr/bin/python3

for p in xss-lock xset dbus-daemon "$PYTHON"; do
  command -v "$p" >/dev/null || { echo "no $p here: skipped"; exit 77; }
done
"$PYTHON" -c 'import dbus, gi' 2>/dev/null \
  || { echo "no D-Bus modules for $PYTHON (python3-dbus, python3-gi): skipped"; exit 77; }

start_xvfb 1024x768x24
BUS_SOCKET=$E2E_TMP/bus
BUS=unix:path=$BUS_SOCKET
start_program bus timeout 300 dbus-daemon --session --nofork --address="$BUS"
for _ in $(seq 1 50); do [ -S "$BUS_SOCKET" ] && break; sleep 0.1; done
start_program logind timeout 300 "$PYTHON" "$(dirname "$0")/logind_standin.py" "$BUS"
wait_for_line "$E2E_TMP/logind.out" '^ready$' 10 || { fail "the login manager's stand-in"; finish; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# saver_appears PREVIOUS_PID SINCE_MS: waits up to 10 s for a saver that xss-lock started, other
# than PREVIOUS_PID; sets SAVER_PID, and AFTER_MS to how long after SINCE_MS it came.
saver_appears() {
  local i pid
  SAVER_PID=
  for i in $(seq 1 200); do
    for pid in $(pgrep -P "$XSS_LOCK_PID"); do
      [ "$pid" != "$1" ] && ! process_ended "$pid" && SAVER_PID=$pid
    done
    [ -n "$SAVER_PID" ] && break
    sleep 0.05
  done
  [ -n "$SAVER_PID" ] || return 1
  AFTER_MS=$(($(now_ms) - $2))
  E2E_PIDS+=("$SAVER_PID")
}

# shows_saver NAME: the screen shows the saver (white margin, the movie in the middle).
shows_saver() {
  screenshot "$1"
  local xy ok=1 n
  for xy in "0 0" "1023 767" "0 767" "1023 0"; do [ "$(pixel "$1" $xy)" = FFFFFF ] || ok=0; done
  n=$(colours "$1" 512x384+256+192)
  [ $ok = 1 ] && [ "${n:-0}" -gt 16 ]
}

# ends_on_key NAME: a key ends the saver within a second.
ends_on_key() {
  xdotool key a
  KEY_AT=$(now_ms)
  local i
  for i in $(seq 1 20); do process_ended "$SAVER_PID" && return 0; sleep 0.05; done
  return 1
}

timeout 5 xset s 2 || fail "xset s 2"
xdotool mousemove 10 10  # the last input: the idle time counts from here
IDLE_FROM=$(now_ms)
start_program xsslock env PATH="$(dirname "$SAVER"):$PATH" DBUS_SYSTEM_BUS_ADDRESS="$BUS" \
  timeout 300 xss-lock -- watchsaver
for _ in $(seq 1 100); do
  XSS_LOCK_PID=$(pgrep -P "$LAST_PID" -x xss-lock)
  [ -n "$XSS_LOCK_PID" ] && break
  sleep 0.05
done
[ -n "$XSS_LOCK_PID" ] || { fail "xss-lock did not start"; finish; }

for round in 1 2; do
  saver_appears "${SAVER_PID:-}" "$IDLE_FROM" \
    || { fail "round $round: no saver within 10 s of idling"; finish; }
  [ "$AFTER_MS" -ge 1500 ] \
    && pass "round $round: the saver appeared $AFTER_MS ms after the last input" \
    || fail "round $round: the saver appeared only $AFTER_MS ms after the last input"
  sleep 2
  shows_saver "round$round" && pass "round $round: the saver shows" \
    || fail "round $round: the screen does not show the saver"
  ends_on_key && pass "round $round: a key ended it" || fail "round $round: still running after a key"
  IDLE_FROM=$KEY_AT
done
finish
