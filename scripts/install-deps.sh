#!/usr/bin/env bash
# Installs every Debian package the build, tests, benchmarks and tools need, and any further
# packages named as arguments (scripts/cross-aarch64.sh passes its arm64 libraries).
# Idempotent: returns at once when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  juce-modules-source
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
  libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libgl-dev libcurl4-openssl-dev libgtk-3-dev
  libflac-dev libvorbis-dev libogg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  g++-aarch64-linux-gnu
  xvfb xauth fonts-dejavu-core fonts-dejavu-extra sox
  liblilv-dev lv2-dev lilv-utils
  libxtst-dev xdotool
  libjack-jackd2-dev jackd2 python3
)

# The real-time sanitizer build of the allocation test is a manual check: its compiler comes
# only when asked for (TESSARO_RTSAN=1 scripts/install-deps.sh).
if [ "${TESSARO_RTSAN:-0}" = 1 ]; then
  packages+=(clang-22 libclang-rt-22-dev)
fi

packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
