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

# clang and its libFuzzer runtime; setup.sh brings the rest and builds the preset.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
scripts/setup.sh fuzz

# A private registry: the targets make GStreamer graphs but need no plugin of ours.
export GST_REGISTRY_1_0="$PWD/build/fuzz/gst-registry.bin"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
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
