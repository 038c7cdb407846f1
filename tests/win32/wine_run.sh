#!/bin/bash
# Runs a Windows program under Wine in a prefix of its own (made on first use), without a
# display, quietly, and passes its exit status on.
#   wine_run.sh WINE64 PREFIX PROGRAM [ARGS...]
set -u
WINE64=$1 PREFIX=$2
shift 2
export WINEPREFIX=$PREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
WINESERVER=$(dirname "$WINE64")/wineserver
if [ ! -f "$PREFIX/system.reg" ]; then
  mkdir -p "$PREFIX"
  timeout 120 "$WINE64" wineboot -i >/dev/null 2>&1 || { echo "cannot make the Wine prefix $PREFIX" >&2; exit 1; }
fi
timeout 240 "$WINE64" "$@"
status=$?
"$WINESERVER" -w 2>/dev/null
exit $status
