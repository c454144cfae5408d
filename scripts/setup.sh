#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need (only those that
# are missing, so a second run is quick), then configures and builds one preset.
# Usage: scripts/setup.sh [default|run|asan|fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

packages=(
  g++ cmake ninja-build pkg-config git
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-tools gstreamer1.0-x gstreamer1.0-gl
  qt6-base-dev libgl-dev libx11-dev
  libturbojpeg0-dev libgsf-1-dev libffi-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-noto-cjk libjpeg-turbo-progs imagemagick xdotool
  desktop-file-utils appstream man-db dpkg-dev file
)
# The fuzz targets build with clang and its libFuzzer runtime.
if [ "$preset" = fuzz ]; then packages+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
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

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
