#!/usr/bin/env bash
# Starts the standalone instrument, or says where the build is when there is no display.
set -euo pipefail
build_dir=${1:-build}
standalone="$build_dir/Tessaro_artefacts/Release/Standalone/Tessaro"
bundle="$build_dir/Tessaro_artefacts/Release/VST3/Tessaro.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display available: not starting the standalone instrument."
  echo "The VST3 bundle is at $(realpath "$bundle")"
  exit 0
fi

exec "$standalone"
