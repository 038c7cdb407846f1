#!/bin/bash
# The install rules and the Debian package: `cmake --install` and `cpack -G DEB` put every
# program and the XScreenSaver configuration where they belong, and the package names its
# run-time dependencies.
#   package_test.sh BUILD_DIR PATH...   (PATH: what the package must hold, below /usr)
. "$(dirname "$0")/lib.sh"
BUILD=$1
shift
EXPECT=("$@")

# cmake --install into a private prefix.
timeout 120 cmake --install "$BUILD" --prefix "$E2E_TMP/prefix" >"$E2E_TMP/install.out" 2>&1 \
  || { fail "cmake --install failed: $(tail -3 "$E2E_TMP/install.out")"; finish; }
for p in "${EXPECT[@]}"; do
  [ -e "$E2E_TMP/prefix/$p" ] || fail "cmake --install: $p missing"
done
pass "cmake --install: ${#EXPECT[@]} paths"

# The package.
mkdir -p "$E2E_TMP/pkg"
(cd "$E2E_TMP/pkg" && timeout 300 cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$E2E_TMP/pkg") \
  >"$E2E_TMP/cpack.out" 2>&1 || { fail "cpack failed: $(tail -5 "$E2E_TMP/cpack.out")"; finish; }
DEB=$(ls "$E2E_TMP"/pkg/*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || { fail "cpack made no .deb"; finish; }
pass "package $(basename "$DEB")"

dpkg-deb -x "$DEB" "$E2E_TMP/root" || fail "dpkg-deb cannot unpack the package"
for p in "${EXPECT[@]}"; do
  f="$E2E_TMP/root/usr/$p"
  if [ ! -e "$f" ]; then
    fail "package: /usr/$p missing"
  elif [[ "$p" == bin/* || "$p" == libexec/* ]] && [ ! -x "$f" ]; then
    fail "package: /usr/$p is not executable"
  fi
done
pass "package holds ${#EXPECT[@]} paths"

depends=$(dpkg-deb -f "$DEB" Depends)
for d in libsdl2-2.0-0 libjpeg62-turbo libpng16-16 zlib1g; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$DEB" Package)" = watchsaver ] || fail "package name is not watchsaver"
pass "dependencies: $depends"

# The hack's configuration is XScreenSaver's XML: its name, label and the -root command.
xml="$E2E_TMP/root/usr/share/xscreensaver/config/watchsaver-hack.xml"
python3 - "$xml" <<'PY' || fail "bad XScreenSaver configuration"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "screensaver", root.tag
assert root.get("name") == "watchsaver-hack", root.get("name")
assert root.get("_label") == "Watch Saver", root.get("_label")
assert any(c.get("arg") == "-root" for c in root.iter("command")), "no -root command"
assert (root.findtext("_description") or "").strip(), "no description"
PY
pass "XScreenSaver configuration"
finish
