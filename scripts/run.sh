#!/usr/bin/env bash
# Builds what runs (the programs, the virtual camera and the sample component) in its own
# quiet Release build, build/run, and opens the window. Where no webcam is found, the
# project's virtual camera stands in; without a display, the window opens on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
bin=build/run/bin
args=()
if [ -z "$("$bin/tessoma-cli" devices 2>/dev/null)" ]; then
  echo "No webcam found: using the Tessoma Virtual Camera."
  args+=(--virtual-camera)
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running on a virtual display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$bin/tessoma" "${args[@]}" "$@"
fi
exec "$bin/tessoma" "${args[@]}" "$@"
