#!/usr/bin/env bash
# Builds and runs the test suite under a virtual display.
#   scripts/test.sh             the default build and its tests
#   scripts/test.sh --sanitize  the ASan + UBSan build and its tests
#   scripts/test.sh --bench     the benchmarks (slow; not part of the default run)
#   scripts/test.sh --fuzz [S]  the fuzz targets for S seconds each (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
case "$mode" in
  "" )
    scripts/setup.sh default
    xvfb-run -a -s "-screen 0 1280x800x24" ctest --preset default -j"$(nproc)"
    ;;
  --sanitize )
    scripts/setup.sh asan
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    xvfb-run -a -s "-screen 0 1280x800x24" ctest --preset asan -j"$(nproc)"
    ;;
  --bench )
    scripts/setup.sh default
    export GST_PLUGIN_PATH="$PWD/build/default/gst-plugins"
    export GST_REGISTRY_1_0="$PWD/build/default/gst-registry.bin"
    for b in build/default/bin/*_bench; do
      echo "== $b"
      xvfb-run -a -s "-screen 0 1280x800x24" "$b"
    done
    ;;
  --fuzz )
    exec scripts/fuzz.sh "${2:-180}"
    ;;
  * ) echo "usage: $0 [--sanitize|--bench|--fuzz [seconds]]" >&2; exit 2 ;;
esac
