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

# The packaged programs run from where the package puts them.
if [ -x "$E2E_TMP/root/usr/bin/watchsaver-tool" ]; then
  timeout 20 "$E2E_TMP/root/usr/bin/watchsaver-tool" --version >"$E2E_TMP/version.out" 2>&1 \
    && pass "packaged watchsaver-tool runs: $(head -1 "$E2E_TMP/version.out")" \
    || fail "packaged watchsaver-tool --version failed: $(cat "$E2E_TMP/version.out")"
fi
if [ -x "$E2E_TMP/root/usr/libexec/xscreensaver/watchsaver-hack" ]; then
  env -u XSCREENSAVER_WINDOW timeout 20 "$E2E_TMP/root/usr/libexec/xscreensaver/watchsaver-hack" \
    >/dev/null 2>"$E2E_TMP/hack.err"
  st=$?
  [ $st = 2 ] && grep -q 'no window to draw into' "$E2E_TMP/hack.err" \
    && pass "packaged watchsaver-hack runs" || fail "packaged watchsaver-hack: status $st"
fi
# Every dependency that the package names exists in this system's package database.
depends=$(dpkg-deb -f "$DEB" Depends)
for d in libx11-6 libxext6 libxfixes3 libjpeg62-turbo libpng16-16 zlib1g; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$DEB" Package)" = watchsaver ] || fail "package name is not watchsaver"
names=" $(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/[ (].*//' | tr '\n' ' ') "
for d in $names; do
  [ -n "$d" ] && ! dpkg-query -W "$d" >/dev/null 2>&1 && fail "dependency $d is not a known package"
done
pass "dependencies: $depends"

# Every shared library that a packaged program needs comes from a package that it depends on
# (libgcc-s1 comes with libstdc++6; sanitizer run-times only with sanitized builds).
for f in "$E2E_TMP"/root/usr/bin/* "$E2E_TMP"/root/usr/libexec/xscreensaver/*; do
  [ -x "$f" ] || continue
  for lib in $(objdump -p "$f" | awk '/NEEDED/ {print $2}'); do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64|64bit/ {print $NF; exit}')
    [ -z "$path" ] && path=$(ldconfig -p | awk -v l="$lib" '$1 == l {print $NF; exit}')
    [ -n "$path" ] || { fail "$(basename "$f") needs $lib, which this system lacks"; continue; }
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null \
            || dpkg -S "/usr$path" 2>/dev/null)
    owner=${owner%%:*}
    case "$owner" in
      libgcc-s1|libasan*|libubsan*) continue ;;
      "") fail "$(basename "$f") needs $lib ($path), which belongs to no package"; continue ;;
    esac
    case "$names" in
      *" $owner "*) ;;
      *) fail "$(basename "$f") needs $lib from $owner, which Depends does not name"; uncovered=1 ;;
    esac
  done
done
[ "${uncovered:-0}" = 0 ] && pass "every needed library is covered by Depends"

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

# The package installs with dpkg and is removed again, when this test may change the system
# (root) and no copy of it is installed already.
if [ "$(id -u)" = 0 ] && ! dpkg-query -W -f='${Status}' watchsaver 2>/dev/null | grep -q installed; then
  if timeout 120 dpkg -i "$DEB" >"$E2E_TMP/dpkg.out" 2>&1; then
    [ -x /usr/bin/watchsaver ] && [ -x /usr/libexec/xscreensaver/watchsaver-hack ] \
      && [ -f /usr/share/xscreensaver/config/watchsaver-hack.xml ] \
      && timeout 20 /usr/bin/watchsaver-tool --version >/dev/null 2>&1 \
      && pass "dpkg -i installs the package" || fail "dpkg -i: installed files missing or broken"
  else
    fail "dpkg -i failed: $(tail -3 "$E2E_TMP/dpkg.out")"
  fi
  timeout 120 dpkg -r watchsaver >"$E2E_TMP/dpkg-r.out" 2>&1 \
    && [ ! -e /usr/bin/watchsaver ] && pass "dpkg -r removes it" \
    || fail "dpkg -r failed: $(tail -3 "$E2E_TMP/dpkg-r.out")"
fi
finish
