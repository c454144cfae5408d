#!/bin/sh
# Runs one test process with a virtual display, a temporary folder and a virtual camera control
# folder of its own, so tests running side by side never see each other's windows, files or
# camera faults. CTest starts every test through this script.
#   test-process.sh PROGRAM [ARGS...]
set -eu

own="$(mktemp -d "${TMPDIR:-/tmp}/tessoma-test-XXXXXX")"
# Tests that drop root still need to reach their files below it.
chmod 1777 "$own"
trap 'rm -rf "$own"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
export TMPDIR="$own"
export TESSOMA_VCAM_STATE_DIR="$own/vcam"
mkdir "$own/vcam"

# The server can miss a TERM that comes as it goes back to sleep (it looks for the signal just
# before it waits, and its next timer is minutes away), which hung a test that had passed. So
# the signal is sent again until the server has gone, and one still there after five seconds
# is killed.
server_running() {
  # Until it is reaped the server's id stays this script's child; "Z" means it has exited. Only
  # builtins run between this look and the signal, so the shell cannot reap it in between.
  read -r _ _ state _ 2>/dev/null <"/proc/$xvfb/stat" || return 1
  [ "$state" != Z ]
}
stop_display() {
  tries=0
  while server_running; do
    if [ "$tries" -ge 100 ]; then
      echo "Xvfb :$number did not stop on TERM; killing it" >&2
      kill -KILL "$xvfb" 2>/dev/null || true
      break
    fi
    if [ $((tries % 10)) -eq 0 ]; then kill -TERM "$xvfb" 2>/dev/null || true; fi
    sleep 0.05
    tries=$((tries + 1))
  done
  wait "$xvfb" 2>/dev/null || true
}

if command -v Xvfb >/dev/null 2>&1; then
  # Only this process may use the display: the server takes the cookie from its own file, and
  # the test finds it under the display number once the server has picked a free one.
  cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  : >"$own/server.auth"
  xauth -q -f "$own/server.auth" add :0 . "$cookie"
  # The server says its display number on a pipe once it accepts connections, and goes with
  # this script (TERM lets it remove its lock file).
  mkfifo "$own/displayfd"
  setpriv --pdeathsig TERM Xvfb -displayfd 3 -auth "$own/server.auth" -nolisten tcp -noreset \
    -screen 0 1280x800x24 3>"$own/displayfd" >"$own/Xvfb.log" 2>&1 &
  xvfb=$!
  read -r number <"$own/displayfd" || { cat "$own/Xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
  export XAUTHORITY="$own/Xauthority"
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
  trap 'stop_display; rm -rf "$own"' EXIT
fi

# The test goes with this script too, should CTest give up on it.
status=0
setpriv --pdeathsig KILL "$@" || status=$?
exit "$status"
