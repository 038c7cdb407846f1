# Sourced first by the tests whose programs refuse root or should not run as root (sway, a
# desktop's screen saver): run as root, the test runs itself again as the unprivileged user
# ws-wayland-test, made for it the first time. Source it before lib.sh, with the test's
# arguments: . as_user.sh "$@"
if [ "$(id -u)" = 0 ]; then
  ws_user=ws-wayland-test
  id "$ws_user" >/dev/null 2>&1 || useradd --system --create-home --shell /bin/bash "$ws_user" \
    || { echo "FAIL: cannot make the user $ws_user" >&2; exit 1; }
  exec runuser -u "$ws_user" -- bash "$0" "$@"
fi
