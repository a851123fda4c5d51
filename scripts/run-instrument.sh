#!/usr/bin/env bash
# Starts the standalone instrument (a fresh one holds the demo kit and demo pattern, ready to play).
# With no display to show it on, bounces the demo pattern to a WAV file instead, so the build can
# still be heard.
set -euo pipefail
build_dir=${1:-build}
standalone="$build_dir/Tessaro_artefacts/Release/Standalone/Tessaro"
bundle="$build_dir/Tessaro_artefacts/Release/VST3/Tessaro.vst3"
lv2_bundle="$build_dir/Tessaro_artefacts/Release/LV2/Tessaro.lv2"
renderer="$build_dir/tools/render/tessaro-render"
demo_wav="$build_dir/tessaro-demo.wav"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$standalone"
fi

echo "No display available: not starting the standalone instrument."
echo "The VST3 bundle is at $(realpath "$bundle")"
echo "The LV2 bundle is at $(realpath "$lv2_bundle")"
if [ ! -x "$renderer" ]; then
  echo "The renderer was not built (TESSARO_BUILD_TESTS=OFF), so there is no demo to render."
  exit 0
fi
echo "Rendering the demo pattern instead:"
"$renderer" --bundle "$bundle" --out "$demo_wav"
