# Sourced first by the tests whose programs refuse root or should not run as root (sway, a
# desktop's screen saver): run as root, the test runs itself again as the unprivileged user
# ws-wayland-test, made for it the first time. That user may not reach this tree (a checkout
# in a folder of root's own), so the test, its helpers and the programs named in its arguments
# run from a copy it can read. Source it before lib.sh, with the test's arguments:
#   . as_user.sh "$@"
if [ "$(id -u)" = 0 ]; then
  ws_user=ws-wayland-test
  id "$ws_user" >/dev/null 2>&1 || useradd --system --create-home --shell /bin/bash "$ws_user" \
    || { echo "FAIL: cannot make the user $ws_user" >&2; exit 1; }
  ws_copy=$(mktemp -d /tmp/ws-as-user.XXXXXX)
  cp "$(dirname "$0")"/*.sh "$ws_copy/"
  ws_args=()
  for ws_arg in "$@"; do
    if [ -f "$ws_arg" ]; then
      cp "$ws_arg" "$ws_copy/"
      ws_args+=("$ws_copy/$(basename "$ws_arg")")
    else
      ws_args+=("$ws_arg")
    fi
  done
  chmod -R a+rX "$ws_copy"
  runuser -u "$ws_user" -- bash "$ws_copy/$(basename "$0")" "${ws_args[@]}"
  ws_status=$?
  rm -rf "$ws_copy"
  exit "$ws_status"
fi
