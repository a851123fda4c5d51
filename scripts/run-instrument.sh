#!/usr/bin/env bash
# Starts the standalone instrument; with no display, bounces 4 bars of the demo pattern through the
# VST3 bundle to a WAV file beside the build and prints where it went.
set -euo pipefail
build_dir=${1:-build}
standalone="$build_dir/Tessaro_artefacts/Release/Standalone/Tessaro"
bundle="$build_dir/Tessaro_artefacts/Release/VST3/Tessaro.vst3"
renderer="$build_dir/tools/render/tessaro-render"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display available: not starting the standalone instrument."
  echo "The VST3 bundle is at $(realpath "$bundle")"
  if [ -x "$renderer" ]; then
    wav="$(realpath "$build_dir")/tessaro-demo.wav"
    "$renderer" --bars 4 --bundle "$bundle" --out "$wav"
    echo "The demo pattern, 4 bars: $wav"
  fi
  exit 0
fi

exec "$standalone"
