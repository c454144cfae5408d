#!/usr/bin/env bash
# Builds Tessoma if needed and opens its window. Where no webcam is found, the project's
# virtual camera stands in; without a display, the window opens on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
bin=build/default/bin
if [ -z "$("$bin/tessoma-cli" devices 2>/dev/null)" ]; then
  echo "No webcam found: using the Tessoma Virtual Camera."
  export GST_PLUGIN_PATH="$PWD/build/default/gst-plugins${GST_PLUGIN_PATH:+:$GST_PLUGIN_PATH}"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running on a virtual display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$bin/tessoma" "$@"
fi
exec "$bin/tessoma" "$@"
