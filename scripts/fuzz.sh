#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (preset fuzz: ASan + UBSan) and runs each one for
# SECONDS (default 180). Exits non-zero when a target reports a finding; the input that caused
# it is kept in build/fuzz/findings/. New inputs join build/fuzz/corpus/<target>/, which the
# next run starts from, beside the seeds in fuzz/corpus/<target>/.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi

# Installs what is missing (clang and its libFuzzer runtime included) and builds the preset.
scripts/setup.sh fuzz

# A private registry: the targets make GStreamer graphs but need no plugin of ours.
export GST_REGISTRY_1_0="$PWD/build/fuzz/gst-registry.bin"
# Allocation stacks unwound in full: GLib has no frame pointers, and a leak suppressed by its
# frame (tests/lsan.supp) must show the frames below g_malloc.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p build/fuzz/findings
status=0
for target in build/fuzz/bin/*_fuzzer; do
  name="$(basename "$target" _fuzzer)"
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "== $target for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -use_value_profile=1 \
      -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$name-" "$corpus" "${seeds[@]}"; then
    echo "$target: finding; input kept in build/fuzz/findings/" >&2
    status=1
  fi
done
exit "$status"
