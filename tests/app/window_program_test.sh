#!/bin/sh
# The window program from outside: --help and --version answer without a display, a wrong
# option is a usage error, and without a display the program says so in one line and ends
# with status 1 instead of running invisibly.
set -u
program="$1"
fail() { echo "FAIL: $*"; exit 1; }

out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$program" --help 2>/dev/null); status=$?
[ "$status" -eq 0 ] || fail "--help exits $status"
echo "$out" | grep -q -- "--folder DIR" || fail "--help does not list --folder"

out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$program" --version); status=$?
[ "$status" -eq 0 ] || fail "--version exits $status"
echo "$out" | grep -q "^tessoma [0-9]" || fail "--version says: $out"

err=$("$program" --bogus 2>&1 >/dev/null); status=$?
[ "$status" -eq 2 ] || fail "a wrong option exits $status"
echo "$err" | grep -q "unknown option --bogus" || fail "a wrong option says: $err"

err=$(env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null); status=$?
[ "$status" -eq 1 ] || fail "without a display it exits $status"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "without a display it says more than one line: $err"
echo "$err" | grep -q "DISPLAY is not set" || fail "without a display it says: $err"

err=$(env -u QT_QPA_PLATFORM DISPLAY=:9999 "$program" 2>&1 >/dev/null); status=$?
[ "$status" -eq 1 ] || fail "with an unreachable display it exits $status"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "with an unreachable display it says more than one line: $err"
echo "$err" | grep -q 'cannot connect to the X display ":9999"' || fail "with an unreachable display it says: $err"
echo "ok"
