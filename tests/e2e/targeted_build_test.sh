#!/bin/bash
# Each shipped program built by itself from a fresh tree, as a packager or a user who wants one
# program builds it: `cmake --build DIR --target NAME`. With the Makefile generator, which makes
# a build file for each folder, a rule that needs another folder's output without naming the
# target that makes it fails ("No rule to make target"); the whole build and Ninja hide it.
# One fresh tree per generator; its first program is built from nothing, each next one on top.
#   targeted_build_test.sh SOURCE_DIR GENERATOR PROGRAM...
. "$(dirname "$0")/lib.sh"
SRC=$1 GENERATOR=$2
shift 2
tree=$E2E_TMP/tree
# Unoptimised, without the tests: the dependencies are under test, not the code.
if ! timeout 300 cmake -S "$SRC" -B "$tree" -G "$GENERATOR" -DWS_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 >"$E2E_TMP/configure.out" 2>&1; then
  fail "$GENERATOR: configure failed: $(tail -3 "$E2E_TMP/configure.out")"
  finish
fi
for program in "$@"; do
  if timeout 900 cmake --build "$tree" --target "$program" -j 2 >"$E2E_TMP/$program.out" 2>&1; then
    path=$(find "$tree" -type f -name "$program" -perm -u+x | head -1)
    [ -n "$path" ] && timeout 20 "$path" --version >/dev/null 2>&1 \
      && pass "$GENERATOR: --target $program builds it alone, and it runs" \
      || fail "$GENERATOR: --target $program built nothing that runs"
  else
    fail "$GENERATOR: --target $program failed: $(grep -m3 -iE 'error|no rule' "$E2E_TMP/$program.out")"
  fi
done
finish
