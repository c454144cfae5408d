#!/usr/bin/env bash
# Builds and runs the test suite under a virtual display.
#   scripts/test.sh             the default build and its tests, then the 200-cycle camera
#                               test again under ASan + UBSan (only its program is built)
#   scripts/test.sh --sanitize  the ASan + UBSan build and its tests
#   scripts/test.sh --bench     the benchmarks (slow; not part of the default run)
#   scripts/test.sh --fuzz [S]  the fuzz targets for S seconds each (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
sanitizer_options() {
  # GLib's slice allocator hides leaked messages, buffers and events from LeakSanitizer.
  export G_SLICE=always-malloc
  # The __tls_get_addr interceptor of GCC 12's sanitizer runtime (fixed in GCC 14) takes a
  # dynamic thread-local block whose address is 16 past a page boundary for one with the
  # header of glibc before 2.25, reads a bogus range from the two words before it, and the
  # leak checker's tracer dies scanning it ("Tracer caught signal 11", "DTLS ... at 0x2e7-..."
  # with LSAN_OPTIONS=verbosity=1:log_threads=1). Where a block lands depends on the heap's
  # layout, so it came and went with the binary. Without the interceptor those blocks are
  # plain heap blocks that the thread's control block leads to, so what they hold is still
  # scanned; leak detection stays on.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
# GStreamer's plugin cache of the build tree, brought up to date once before the tests start,
# rather than by every test process of the first wave at the same time.
warm_registry() {
  GST_PLUGIN_PATH="$PWD/build/$1/gst-plugins" GST_REGISTRY_1_0="$PWD/build/$1/gst-registry.bin" \
    gst-inspect-1.0 tessomavcam >/dev/null
}
case "$mode" in
  "" )
    scripts/setup.sh default
    warm_registry default
    # Each test process has a display of its own (scripts/test-process.sh), so tests run side
    # by side without seeing each other's windows, and a failure counts the first time.
    ctest --preset default -j"$(nproc)"
    # Start, pause, resume, snap and stop 200 times on the virtual camera, under the
    # sanitizers: the camera program alone is built in the asan tree (the virtual camera
    # comes with it).
    cmake --preset asan >/dev/null
    cmake --build --preset asan --target camera_test -j"$(nproc)"
    sanitizer_options
    warm_registry asan
    ctest --preset asan -R 'ReliabilityTest\.' --no-tests=error
    ;;
  --sanitize )
    scripts/setup.sh asan
    sanitizer_options
    warm_registry asan
    ctest --preset asan -j"$(nproc)"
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
