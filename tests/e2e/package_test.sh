#!/bin/bash
# The install rules and the Debian package.
#   package_test.sh BUILD_DIR PATH... CASE   (PATH: what the package must hold, below /usr)
# CASE:
#   contents  `cmake --install` and `cpack -G DEB` put every program, manual page, the
#             XScreenSaver configuration, the copyright file and the changelog where they
#             belong; the package names its run-time dependencies; lintian finds no error
#             and no warning
#   install   apt-get installs the package, the saver runs from its installed path under Xvfb,
#             MATE's screen saver lists, runs and ends the installed hack (mate_test.sh), and
#             dpkg removes it again (skipped where the test may not change the system: not
#             root, or a copy of the package is installed already)
. "$(dirname "$0")/lib.sh"
BUILD=$1
shift
CASE=${!#}
EXPECT=("${@:1:$#-1}")

if [ "$CASE" = install ]; then
  [ "$(id -u)" = 0 ] || { echo "not root: the package cannot be installed here: skipped"; exit 77; }
  # One installing test at a time on this machine (several build trees may test at once).
  exec 9>/tmp/watchsaver-package-install.lock
  timeout 300 flock 9 || { fail "another package test held the lock for 300 s"; finish; }
  if dpkg-query -W -f='${Status}' watchsaver 2>/dev/null | grep -q installed; then
    echo "a watchsaver package is installed already: skipped"
    exit 77
  fi
fi

# The package.
mkdir -p "$E2E_TMP/pkg"
(cd "$E2E_TMP/pkg" && timeout 300 cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$E2E_TMP/pkg") \
  >"$E2E_TMP/cpack.out" 2>&1 || { fail "cpack failed: $(tail -5 "$E2E_TMP/cpack.out")"; finish; }
DEB=$(ls "$E2E_TMP"/pkg/*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || { fail "cpack made no .deb"; finish; }
pass "package $(basename "$DEB")"

if [ "$CASE" = install ]; then
  # dpkg installs the package, the saver runs from its installed path, and dpkg removes it.
  installed() { dpkg-query -W -f='${Status}' watchsaver 2>/dev/null | grep -q "install ok installed"; }
  # As a user installs it: apt resolves what it depends on (nothing to fetch on a machine that
  # has it all).
  if ! DEBIAN_FRONTEND=noninteractive timeout 300 apt-get install -y -q --no-install-recommends \
      "$DEB" >"$E2E_TMP/dpkg.out" 2>&1; then
    fail "apt-get install failed: $(tail -3 "$E2E_TMP/dpkg.out")"
    timeout 120 dpkg -r watchsaver >/dev/null 2>&1
    finish
  fi
  # Removed again however the test ends.
  trap 'installed && timeout 120 dpkg -r watchsaver >/dev/null 2>&1; e2e_cleanup' EXIT
  for p in "${EXPECT[@]}"; do
    [ -e "/usr/$p" ] || fail "dpkg -i: /usr/$p missing"
  done
  [ "$(man -w watchsaver 2>/dev/null)" = /usr/share/man/man1/watchsaver.1.gz ] \
    || fail "man does not find the installed page of watchsaver"
  # MATE's screen saver lists the installed hack, runs it and ends it.
  bash "$(dirname "$0")/mate_test.sh" || fail "MATE's screen saver and the installed hack"
  pass "apt-get install installs the package"

  start_xvfb 1024x768x24
  xdotool mousemove 1 1
  start_program saver /usr/bin/watchsaver
  PID=$LAST_PID
  if timeout 15 xdotool search --sync --onlyvisible --name '^Watch Saver$' >/dev/null; then
    sleep 2
    screenshot installed
    n=$(colours installed 512x384+256+192)
    [ "$(pixel installed 0 0)" = FFFFFF ] && [ "$(pixel installed 1023 767)" = FFFFFF ] \
      && [ "${n:-0}" -gt 16 ] && pass "the installed saver shows the movie ($n colours)" \
      || fail "the installed saver's screen: margin $(pixel installed 0 0), $n colours"
    xdotool key a
    wait_exit "$PID" 1 && [ "$EXIT_STATUS" = 0 ] && pass "a key ends the installed saver" \
      || fail "the installed saver did not end with status 0 on a key"
  else
    fail "no window from /usr/bin/watchsaver within 15 s"
  fi

  timeout 120 dpkg -r watchsaver >"$E2E_TMP/dpkg-r.out" 2>&1 \
    || fail "dpkg -r failed: $(tail -3 "$E2E_TMP/dpkg-r.out")"
  for p in "${EXPECT[@]}"; do
    [ -e "/usr/$p" ] && fail "dpkg -r left /usr/$p"
  done
  installed && fail "still installed after dpkg -r"
  [ "$E2E_FAILED" = 0 ] && pass "dpkg -r removes it"
  finish
fi

# cmake --install into a private prefix.
timeout 120 cmake --install "$BUILD" --prefix "$E2E_TMP/prefix" >"$E2E_TMP/install.out" 2>&1 \
  || { fail "cmake --install failed: $(tail -3 "$E2E_TMP/install.out")"; finish; }
for p in "${EXPECT[@]}"; do
  [ -e "$E2E_TMP/prefix/$p" ] || fail "cmake --install: $p missing"
done
pass "cmake --install: ${#EXPECT[@]} paths"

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
version=$(dpkg-deb -f "$DEB" Version)
version=${version%-*}  # the program's own, without the package's revision
if [ -x "$E2E_TMP/root/usr/bin/watchsaver-tool" ]; then
  timeout 20 "$E2E_TMP/root/usr/bin/watchsaver-tool" --version >"$E2E_TMP/version.out" 2>&1 \
    && pass "packaged watchsaver-tool runs: $(head -1 "$E2E_TMP/version.out")" \
    || fail "packaged watchsaver-tool --version failed: $(cat "$E2E_TMP/version.out")"
fi
for f in "$E2E_TMP/root/usr/bin/watchsaver" "$E2E_TMP/root/usr/libexec/xscreensaver/watchsaver-hack"
do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$f" --help 2>&1) \
    && [[ "$help" == "usage: $name"* ]] && pass "packaged $name --help" \
    || fail "packaged $name --help: $help"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$f" --version 2>&1)" = "$name $version" ] \
    && pass "packaged $name --version" || fail "packaged $name --version"
done
if [ -x "$E2E_TMP/root/usr/libexec/xscreensaver/watchsaver-hack" ]; then
  env -u XSCREENSAVER_WINDOW timeout 20 "$E2E_TMP/root/usr/libexec/xscreensaver/watchsaver-hack" \
    >/dev/null 2>"$E2E_TMP/hack.err"
  st=$?
  [ $st = 2 ] && grep -q 'no window to draw into' "$E2E_TMP/hack.err" \
    && pass "packaged watchsaver-hack runs" || fail "packaged watchsaver-hack: status $st"
fi
# Every dependency that the package names exists in this system's package database, and they
# are the libraries the programs run on, nothing of a 2D graphics stack or a font, nothing that
# only building needs.
depends=$(dpkg-deb -f "$DEB" Depends)
for d in libx11-6 libxext6 libxfixes3 libwayland-client0 libjpeg62-turbo libpng16-16 zlib1g; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
for d in cairo freetype fontconfig fonts- pixman -dev; do
  grep -q -- "$d" <<<"$depends" && fail "Depends names $d: $depends"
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

# A manual page for every program, in man(7) that renders without a warning, named after it.
for f in "$E2E_TMP"/root/usr/bin/* "$E2E_TMP"/root/usr/libexec/xscreensaver/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  page=$(ls "$E2E_TMP"/root/usr/share/man/man[16]/"$name".[16].gz 2>/dev/null | head -1)
  if [ -z "$page" ]; then
    fail "no manual page for $name"
    continue
  fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 timeout 20 man --warnings -l "$page" 2>"$E2E_TMP/man.err")
  if [ -s "$E2E_TMP/man.err" ] || ! grep -q "^NAME" <<<"$text" \
    || ! grep -Eq "^ +$name - " <<<"$text"; then
    fail "manual page $(basename "$page"): $(head -3 "$E2E_TMP/man.err")"
  else
    pass "manual page $(basename "$page")"
  fi
done

# The changelog's latest entry is this version; the copyright file is in the machine-readable
# format, with the text of every license that it names.
doc=$E2E_TMP/root/usr/share/doc/watchsaver
version=$(dpkg-deb -f "$DEB" Version)
entry=$(zcat "$doc/changelog.Debian.gz" 2>/dev/null | head -1)
[[ "$entry" == "watchsaver ($version) "* ]] && pass "changelog.Debian.gz: $entry" \
  || fail "changelog.Debian.gz starts \"$entry\", not version $version"
python3 - "$doc/copyright" <<'PY' && pass "copyright file" || fail "bad copyright file"
import re, sys
paragraphs = [p for p in open(sys.argv[1]).read().split("\n\n") if p.strip()]
fields = lambda p: dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", p, re.M))
head = fields(paragraphs[0])
assert head.get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", head
files = [fields(p) for p in paragraphs[1:] if p.startswith("Files:")]
texts = {fields(p)["License"] for p in paragraphs[1:] if p.startswith("License:")}
assert files and all(f.get("Copyright") for f in files), "a Files paragraph without Copyright"
for f in files:
    for name in re.split(r" and | or ", f["License"]):
        assert name in texts, "no text for the license " + name
PY

# Debian's own checks.
if command -v lintian >/dev/null; then
  if timeout 300 lintian --fail-on error,warning --tag-display-limit 0 "$DEB" >"$E2E_TMP/lintian.out" 2>&1; then
    pass "lintian: no error, no warning"
  else
    fail "lintian: $(grep -E '^[EW]: ' "$E2E_TMP/lintian.out" | head -20)"
  fi
else
  fail "lintian is not installed (scripts/install-deps installs it)"
fi
finish
