#!/usr/bin/env bash
# Builds the VST3 and LV2 bundles and the standalone for 64-bit ARM Linux on a Debian x86-64
# machine: Debian's cross compiler, the arm64 (multiarch) builds of the libraries JUCE's modules
# link, and qemu-user-static to run the aarch64 helper that writes the LV2 bundle's Turtle files.
# A manual check, kept out of `make test` and CI: it installs a second architecture's packages
# and compiles JUCE's modules once more.
#
#   bash scripts/cross-aarch64.sh [build dir, default build-aarch64] [parallel jobs, default 4]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-aarch64}
jobs=${2:-4}

# curl, GTK and WebKit are left out: the plug-in builds with JUCE_USE_CURL=0 and JUCE_WEB_BROWSER=0.
packages=(
  qemu-user-static
  libasound2-dev:arm64 libfreetype-dev:arm64 libfontconfig1-dev:arm64 libx11-dev:arm64
  libxcomposite-dev:arm64 libxcursor-dev:arm64 libxext-dev:arm64 libxinerama-dev:arm64
  libxrandr-dev:arm64 libxrender-dev:arm64 libgl-dev:arm64
  libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64
)

# The arm64 packages install beside the native ones once dpkg knows the architecture; the
# native list brings the host's JUCE package, whose juceaide the cross build runs.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  if [ "$(id -u)" -ne 0 ]; then sudo dpkg --add-architecture arm64; else dpkg --add-architecture arm64; fi
fi
bash scripts/install-deps.sh "${packages[@]}"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DTESSARO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target Tessaro_VST3 Tessaro_LV2 Tessaro_Standalone
file "$build_dir"/Tessaro_artefacts/Release/VST3/Tessaro.vst3/Contents/aarch64-linux/Tessaro.so \
  "$build_dir"/Tessaro_artefacts/Release/LV2/Tessaro.lv2/libTessaro.so \
  "$build_dir"/Tessaro_artefacts/Release/Standalone/Tessaro
