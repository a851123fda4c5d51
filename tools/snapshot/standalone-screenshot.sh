#!/usr/bin/env bash
# standalone-screenshot.sh BUILD_DIR OUT.png
# Starts the standalone instrument on a private Xvfb, waits for its window to settle and writes the
# screen to a PNG (Xvfb keeps its frame buffer in a file; xwd-to-png.py converts it).
set -euo pipefail
build_dir=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
standalone="$build_dir/Tessaro_artefacts/Release/Standalone/Tessaro"
frames=$(mktemp -d)
number=${SCREENSHOT_DISPLAY:-151}

Xvfb ":$number" -nolisten tcp -screen 0 1100x900x24 -fbdir "$frames" >/dev/null 2>&1 &
server=$!
app=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; kill "$server" 2>/dev/null; rm -rf "$frames"' EXIT
sleep 1

DISPLAY=":$number" "$standalone" >/dev/null 2>&1 &
app=$!
sleep 4
python3 "$here/xwd-to-png.py" "$frames/Xvfb_screen0" "$output"
echo "$output"
