#!/usr/bin/env bash
# Runs watchsaver-tool as a user would and checks what it prints and writes.
#   tool_test.sh TOOL FORM_BIN
set -uo pipefail
tool=$1
form_bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
pass=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { pass=$((pass + 1)); }
check() { if eval "$1"; then ok; else fail "$2"; fi; }

# --- form and movie: the carried bytes, byte for byte --------------------------------------
"$tool" form "$work/form.bin" && cmp -s "$work/form.bin" "$form_bin" && ok || fail "form differs from the built block"
"$tool" movie "$work/movie.swf" || fail "movie failed"
check '[ "$(head -c 3 "$work/movie.swf")" = FWS ]' "movie does not start with FWS"
size=$(stat -c %s "$work/movie.swf")
len=$(od -An -tu4 -j4 -N4 "$work/movie.swf" | tr -d ' ')
check '[ "$size" = "$len" ]' "movie's own length ($len) is not its size ($size)"
# The movie sits in the player's state block, 1299 + 80 + 8 bytes into the description.
check 'cmp -s -i 0:1387 -n "$size" "$work/movie.swf" "$form_bin"' "movie bytes are not those in the block"

# --- errors: one line naming what is wrong, exit 2, no partial file --------------------------
expect_error() {  # expect_error NAME PATTERN ARGS...
  local name=$1 pattern=$2; shift 2
  local err rc
  err=$("$tool" "$@" 2>&1 >/dev/null); rc=$?
  if [ "$rc" != 2 ]; then fail "$name: exit $rc, expected 2"; return; fi
  if [ "$(printf '%s\n' "$err" | wc -l)" != 1 ]; then fail "$name: more than one line: $err"; return; fi
  if ! printf '%s' "$err" | grep -q -- "$pattern"; then fail "$name: '$err' lacks '$pattern'"; return; fi
  ok
}
expect_error "no such command" "unknown command" frobnicate
expect_error "form without OUT" "OUT" form
expect_error "unwritable form" "$work/none/x.bin" form "$work/none/x.bin"
expect_error "bad screen" "bad size" simulate --screen 12by3
expect_error "bad start" "bad --start" simulate --start "2026-02-30 10:00:00"
expect_error "unknown option" "unknown option" simulate --fast
printf '0.5 move 1 2\n# fine\n\n1 wiggle 3 4\n' >"$work/bad-input"
expect_error "bad input line" "line 4" simulate --input "$work/bad-input" --until 2
printf '1 set 2026-13-01 00:00:00\n' >"$work/bad-clock"
expect_error "bad clock line" "line 1" simulate --clock "$work/bad-clock" --until 2
expect_error "missing movie" "cannot open" render "$work/nothing.swf" --out "$work"
printf 'FWS\x04\xff\x00\x00\x00\x00' >"$work/broken.swf"
expect_error "broken movie" "broken.swf" render "$work/broken.swf" --out "$work"
check '[ ! -e "$work/frame-0001.png" ] && [ -z "$(ls "$work" | grep tmp)" ]' "a failed render left files behind"
# Only regular files are read, and none over 64 MiB; nothing but a regular file is replaced,
# and no temporary file is left.
expect_error "a device as the movie" "/dev/zero: not a regular file" render /dev/zero --out "$work"
expect_error "a folder as the movie" "$work: not a regular file" render "$work" --out "$work"
truncate -s 65M "$work/huge.swf"
expect_error "a movie over the limit" "huge.swf: .*more than" render "$work/huge.swf" --out "$work"
rm -f "$work/huge.swf"
mkfifo "$work/pipe"
expect_error "a pipe as the input" "pipe: not a regular file" simulate --input "$work/pipe" --until 1
expect_error "a pipe as the output" "pipe: not a regular file, left as it is" form "$work/pipe"
check '[ -p "$work/pipe" ]' "the pipe was replaced"
ln -s "$work/elsewhere" "$work/link"
expect_error "a link as the output" "link: not a regular file, left as it is" movie "$work/link"
check '[ -L "$work/link" ] && [ ! -e "$work/elsewhere" ]' "the link was followed or replaced"
rm -f "$work/pipe" "$work/link"
(umask 022 && "$tool" form "$work/mode.bin") || fail "form failed"
check '[ "$(stat -c %a "$work/mode.bin")" = 644 ]' "a written file does not take the usual rights"
check '[ -z "$(ls -A "$work" | grep "^\.")" ]' "a temporary file was left behind"

# --- render ------------------------------------------------------------------------------------
mkdir -p "$work/frames"
"$tool" render "$work/movie.swf" --size 320x240 --frames 3 --out "$work/frames" || fail "render failed"
check '[ -s "$work/frames/frame-0001.png" ] && [ -s "$work/frames/frame-0003.png" ] && [ ! -e "$work/frames/frame-0004.png" ]' "render did not write frames 1 to 3"
check '[ "$(head -c 8 "$work/frames/frame-0001.png" | od -An -tx1 | tr -d " ")" = 89504e470d0a1a0a ]' "frame is not a PNG"

# --- simulate: the saver's own behaviour ------------------------------------------------------
"$tool" simulate --start "2026-03-05 13:07:42" --screen 640x480 --until 3 >"$work/t1" || fail "simulate failed"
check 'head -n 4 "$work/t1" | grep -q "^0.000 cursor hide$"' "no cursor hide at 0.000"
check 'grep -q "^0.000 load$" "$work/t1"' "no load at 0.000"
check 'grep -q "^0.000 fscommand fullscreen true$" "$work/t1"' "no fullscreen at start"
check '[ "$(tail -n 1 "$work/t1")" = "3.000 until" ]' "run did not stop at --until"

printf '0.5 key 16\n' >"$work/key"
"$tool" simulate --screen 640x480 --until 3 --input "$work/key" >"$work/t2"
check '[ "$(tail -n 2 "$work/t2" | tr "\n" "|")" = "0.500 cursor show|0.500 end|" ]' "a key did not end the saver at once"

printf '0.5 move 1 200\n' >"$work/margin"
"$tool" simulate --screen 640x480 --until 3 --input - <"$work/margin" >"$work/t3"
check '[ "$(tail -n 1 "$work/t3")" = "0.500 end" ]' "a margin move did not end the saver"

# The display powered down: no go-tos until it is up again, then the hands at once.
printf '1 monitor off\n# an hour later\n3601.05 monitor on\n' >"$work/asleep"
"$tool" simulate --start "2026-03-05 13:07:42" --until 3601.2 --input "$work/asleep" \
  --trace gotos >"$work/t5"
check '[ -z "$(awk '"'"'$1 > 1.0 && $1 < 3601.05 && $2 == "goto"'"'"' "$work/t5")" ]' \
  "go-tos while the display was powered down"
check 'grep -q "^3601.050 goto Veloria/seconde 43$" "$work/t5"' "the hands did not follow on waking"
printf '1 monitor dim\n' >"$work/bad-monitor"
expect_error "a bad monitor line" "line 1" simulate --input "$work/bad-monitor" --until 2

# Every command answers --help with its own usage and --version with the version.
for c in form movie render simulate bench; do
  out=$("$tool" "$c" --help)
  st=$?
  check '[ "$st" = 0 ] && [ "$(head -n 1 <<<"$out" | cut -d" " -f1-3)" = "usage: watchsaver-tool $c" ]' \
    "$c --help did not print its usage"
  check '[ "$("$tool" "$c" --version)" = "$("$tool" --version)" ]' "$c --version"
done

"$tool" simulate --screen 640x480 --until 0.25 --trace gotos >"$work/t4"
check '[ "$(grep -c " goto " "$work/t4")" = 58 ]' "expected 2 ticks of 29 go-tos"
check 'grep -q "^0.100 goto Veloria2/heure shadow" "$work/t4"' "Veloria2 commands are not sent"

# The clock movie's cycle: one watch every 26.4 s, "fullscreen" at each new cycle, and the
# saver goes on looping without activity.
"$tool" simulate --start "2026-03-05 13:07:42" --until 240 >"$work/cycle"
grep -E " (watch|fscommand|end|until)" "$work/cycle" >"$work/cycle-events"
cat >"$work/cycle-want" <<'WANT'
0.000 watch Veloria
0.000 fscommand fullscreen true
26.360 watch Tarnvik
52.760 watch Milrose
79.160 watch Quenby
105.560 watch Veloria
105.560 fscommand fullscreen true
131.920 watch Tarnvik
158.320 watch Milrose
184.720 watch Quenby
211.120 watch Veloria
211.120 fscommand fullscreen true
237.480 watch Tarnvik
240.000 until
WANT
check 'diff -u "$work/cycle-want" "$work/cycle-events"' "the cycle of watches is off"

# The pointer onto the movie, or a press on it, sends "Quit", which ends the saver.
for input in "2 move 500 400" "2 down 500 400"; do
  printf '%s\n' "$input" | "$tool" simulate --until 5 --input - >"$work/quit"
  check '[ "$(grep -v goto "$work/quit" | tail -n 3 | tr "\n" "|")" = "2.000 fscommand Quit \"\"|2.000 cursor show|2.000 end|" ]' "'$input' on the movie did not send Quit and end"
done

# Snapshots of the screen while the saver runs.
"$tool" simulate --screen 320x240 --until 2 --snapshot 1="$work/shot.png" >/dev/null
check '[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d " ")" = 89504e470d0a1a0a ]' "snapshot is not a PNG"

# Simulated time is exact: a snapshot taken at the time a frame is due shows that frame (the
# reveal's third frame at 0.08 s, the change to Tarnvik at 26.36 s), one taken a microsecond
# earlier the frame before.
for t in 0.08 26.36; do
  before=$(awk -v t="$t" 'BEGIN { printf "%.6f", t - 0.000001 }')
  after=$(awk -v t="$t" 'BEGIN { printf "%.6f", t + 0.000001 }')
  "$tool" simulate --start "2026-03-05 13:07:42" --screen 320x240 --until 27 \
    --snapshot "$before=$work/before.png" --snapshot "$t=$work/at.png" \
    --snapshot "$after=$work/after.png" >/dev/null
  check 'cmp -s "$work/at.png" "$work/after.png"' "snapshot at $t does not show the frame due at $t"
  check '! cmp -s "$work/at.png" "$work/before.png"' "snapshot at $before already shows the frame due at $t"
done
expect_error "too fine a time" "six decimals" simulate --until 0.0000001

echo "$pass passed, $failures failed"
[ "$failures" = 0 ]
