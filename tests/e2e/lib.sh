# Shared by the end-to-end tests: a private Xvfb, programs that are always cleaned up, and
# checks on the screen's pixels. Every wait has a limit.
set -u

E2E_PIDS=()
E2E_TMP=$(mktemp -d /tmp/ws-e2e.XXXXXX)
E2E_FAILED=0

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  sleep 0.2
  for pid in "${E2E_PIDS[@]}"; do
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
trap 'exit 1' INT TERM

# A failure also leaves a mark in $E2E_TMP, so that one inside $(...) counts as well.
fail() {
  echo "FAIL: $*" >&2
  E2E_FAILED=1
  touch "$E2E_TMP/failed"
}

pass() { echo "ok: $*"; }

# start_x_server FIRST SERVER [ARGUMENT...]: starts the X server SERVER :N ARGUMENT... on a
# free display number N from FIRST to FIRST + 399, waits until it answers and exports DISPLAY.
# Its output goes to $E2E_TMP/xvfb.log for Xvfb (the server's name in lower case).
start_x_server() {
  local first=$1 server=$2 n
  shift 2
  for n in $(seq $((first + RANDOM % 300)) $((first + 399))); do
    [ -e /tmp/.X$n-lock ] && continue
    [ -e /tmp/.X11-unix/X$n ] && continue
    # The time limit ends the server even if this script is killed before it can clean up.
    timeout 900 "$server" :$n "$@" >"$E2E_TMP/${server,,}.log" 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    local i
    for i in $(seq 1 50); do
      if ! kill -0 "$pid" 2>/dev/null; then break; fi
      if DISPLAY=:$n timeout 2 xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=:$n
        return 0
      fi
      sleep 0.1
    done
  done
  echo "cannot start $server" >&2
  exit 1
}

# start_xvfb [SIZE [XVFB_ARGUMENT...]]: starts Xvfb on a free display number, screen 0 of SIZE,
# and exports DISPLAY.
start_xvfb() {
  local size=${1:-1024x768x24}
  shift
  start_x_server 100 Xvfb -screen 0 "$size" "$@" -noreset -nolisten tcp
}

# set_monitors GEOMETRY...: shows the screen on RandR monitors WxH+X+Y instead of one, the first
# of them primary (one wide Xvfb screen shows them side by side).
set_monitors() {
  local output i=0 g w h x y name target
  output=$(timeout 5 xrandr | awk '$2 == "connected" {print $1; exit}')
  [ -n "$output" ] || { echo "no RandR output on $DISPLAY" >&2; exit 1; }
  for g in "$@"; do
    IFS='x+' read -r w h x y <<<"$g"
    # The first takes the output (which ends the monitor it had by itself) and is primary.
    if [ $i = 0 ]; then name="*ws$i" target=$output; else name="ws$i" target=none; fi
    timeout 5 xrandr --setmonitor "$name" "$w/$((w / 4))x$h/$((h / 4))+$x+$y" "$target" \
      >/dev/null || { echo "xrandr --setmonitor $g failed" >&2; exit 1; }
    i=$((i + 1))
  done
  [ "$(timeout 5 xrandr --listmonitors | head -1)" = "Monitors: $#" ] \
    || { echo "the monitors were not set: $(xrandr --listmonitors)" >&2; exit 1; }
}

# Starts a program in the background; its output goes to $E2E_TMP/NAME.out; sets LAST_PID.
start_program() {
  local name=$1
  shift
  "$@" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
  LAST_PID=$!
  E2E_PIDS+=("$LAST_PID")
}

# wait_for_line FILE REGEX SECONDS: true once FILE has a line matching REGEX.
wait_for_line() {
  local file=$1 re=$2 limit=$3 i
  for i in $(seq 1 $((limit * 20))); do
    grep -Eq -- "$re" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# wait_exit PID SECONDS: true when PID ended within SECONDS; its exit status is in EXIT_STATUS.
wait_exit() {
  local pid=$1 limit=$2 i
  for i in $(seq 1 $((limit * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      EXIT_STATUS=$?
      return 0
    fi
    sleep 0.05
  done
  EXIT_STATUS=
  return 1
}

# exit_ms PID SECONDS: waits (polling every 5 ms) until PID ends, at most SECONDS; prints the
# milliseconds since the call, or nothing when it is still running. For $(...): the caller
# reaps PID with wait to read its status.
exit_ms() {
  local pid=$1 limit=$2 start i
  start=$(date +%s%N)
  for i in $(seq 1 $((limit * 200))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo $(( ($(date +%s%N) - start) / 1000000 ))
      return 0
    fi
    sleep 0.005
  done
  return 1
}

# process_ended PID: true when PID (not necessarily a child of this shell) is gone or waits only
# to be reaped.
process_ended() {
  [ ! -e "/proc/$1" ] || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]
}

# Saves the root window as $E2E_TMP/NAME.png.
screenshot() {
  rm -f "$E2E_TMP/$1.png"
  timeout 20 import -window root "$E2E_TMP/$1.png" || fail "screenshot $1 could not be taken"
}

# pixel SHOT X Y: the pixel as RRGGBB hex; "unreadable" (and a failure) when it cannot be read.
pixel() {
  local v
  v=$(timeout 20 convert "$E2E_TMP/$1.png" -format '%[hex:p{'"$2,$3"'}]' info: 2>/dev/null | cut -c1-6)
  if ! [[ $v =~ ^[0-9A-Fa-f]{6}$ ]]; then
    fail "pixel ($2,$3) of screenshot $1 cannot be read"
    v=unreadable
  fi
  echo "$v"
}

# colours SHOT GEOMETRY: the number of distinct colours in a region (WxH+X+Y); 0 (and a
# failure) when it cannot be read.
colours() {
  local v
  v=$(timeout 20 convert "$E2E_TMP/$1.png" -crop "$2" +repage -format '%k' info: 2>/dev/null)
  if ! [[ $v =~ ^[0-9]+$ ]]; then
    fail "colours of $2 in screenshot $1 cannot be read"
    v=0
  fi
  echo "$v"
}

# difference SHOT1 GEOMETRY1 SHOT2 GEOMETRY2 WxH: the two regions, each scaled to WxH, compared;
# the root mean square difference from 0 (the same) to 1, to three decimals.
difference() {
  local a=$E2E_TMP/diff-a.png b=$E2E_TMP/diff-b.png v
  timeout 20 convert "$E2E_TMP/$1.png" -crop "$2" +repage -resize "$5!" "$a" 2>/dev/null
  timeout 20 convert "$E2E_TMP/$3.png" -crop "$4" +repage -resize "$5!" "$b" 2>/dev/null
  v=$(timeout 20 compare -metric RMSE "$a" "$b" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  if [ -z "$v" ]; then
    fail "cannot compare $2 of $1 with $4 of $3"
    v=1
  fi
  awk -v v="$v" 'BEGIN { printf "%.3f\n", v }'
}

# drawn_difference SHOT REF: how much of what is drawn (not white) in SHOT and REF, two PNGs of
# one size, differs by more than 10 %, in percent of the larger drawing: 0 for the same
# picture, over 100 for pictures that do not overlap.
drawn_difference() {
  local shot=$E2E_TMP/$1.png ref=$2 white=$E2E_TMP/white-$1.png d a b
  timeout 20 convert "$shot" -fill white -colorize 100 "$white"
  d=$(timeout 20 compare -metric AE -fuzz 10% "$shot" "$ref" null: 2>&1)
  a=$(timeout 20 compare -metric AE -fuzz 10% "$shot" "$white" null: 2>&1)
  b=$(timeout 20 compare -metric AE -fuzz 10% "$ref" "$white" null: 2>&1)
  d=${d%% *} a=${a%% *} b=${b%% *}
  [[ "$d$a$b" =~ ^[0-9]+$ ]] || { echo 999; return; }
  [ "$b" -gt "$a" ] && a=$b
  [ "$a" -gt 0 ] || { echo 999; return; }
  echo $((d * 100 / a))
}

# ends_within SECONDS WHAT: the saver ($PID) ends within SECONDS, with status 0.
ends_within() {
  if wait_exit "$PID" "$1"; then
    [ "$EXIT_STATUS" = 0 ] && pass "$2 ends the saver within $1 s, status 0" \
      || fail "$2: exit status $EXIT_STATUS"
  else
    fail "$2: still running $1 s later"
  fi
}

# alone_difference SHOT WxH: SHOT (a screen of that size) against what the saver shows on such a
# screen by itself, $TOOL's simulated picture 2 s after start (the hands may differ by a few
# seconds): drawn_difference's percentage.
alone_difference() {
  timeout 60 "$TOOL" simulate --screen "$2" --until 2 --snapshot "2=$E2E_TMP/alone-$2.png" \
    >/dev/null || { echo 999; return; }
  drawn_difference "$1" "$E2E_TMP/alone-$2.png"
}

finish() {
  [ -e "$E2E_TMP/failed" ] && E2E_FAILED=1
  if [ "$E2E_FAILED" -ne 0 ]; then
    echo "--- program output ---" >&2
    local f
    for f in "$E2E_TMP"/*.out "$E2E_TMP"/*.err; do
      [ -s "$f" ] && { echo "== $f" >&2; tail -40 "$f" >&2; }
    done
    exit 1
  fi
  exit 0
}
