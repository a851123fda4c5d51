#!/usr/bin/env bash
# standalone-cpu.sh BUILD_DIR [WIDTH HEIGHT] [SECONDS] [PAGE]
# The standalone instrument's own CPU share, idle and playing the demo pattern, on the SEQUENCE page
# or (PAGE "sound") the SOUND page, measured from
# /proc/PID/stat (user + system ticks) over SECONDS (default 10) on a private Xvfb. The standalone
# gets a real-time audio device without a sound card: ALSA's file plug-in writes its output into a
# FIFO that a reader drains at the real rate (44.1 kHz, 16-bit stereo), so the audio callback, the
# sequencer and the meter run as they would on a desktop. A fresh HOME gives a fresh instance.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
width=${2:-1000}
height=${3:-800}
seconds=${4:-10}
page=${5:-sequence}
here=$(cd "$(dirname "$0")" && pwd)
standalone="$build_dir/Tessaro_artefacts/Release/Standalone/Tessaro"

if [ -z "${STANDALONE_CPU_ON_DISPLAY:-}" ]; then
  STANDALONE_CPU_ON_DISPLAY=1 exec "$here/../tests/host/with-display.sh" "$0" "$build_dir" "$width" "$height" "$seconds" "$page"
fi

work=$(mktemp -d)
app=
drain=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$drain" ] && kill "$drain" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home"
mkfifo "$work/audio"
cat >"$work/home/.asoundrc" <<ALSA
pcm.!default {
  type plug
  slave { pcm "tofifo"; rate 44100; format S16_LE; channels 2 }
}
pcm.tofifo {
  type file
  slave.pcm "null"
  file "$work/audio"
  format "raw"
}
ALSA

python3 - "$work/audio" <<'PY' &
import sys, time
bytes_per_second = 44100 * 4
with open(sys.argv[1], "rb", buffering=0) as fifo:
    start = time.monotonic()
    taken = 0
    while True:
        chunk = fifo.read(4096)
        if not chunk:
            break
        taken += len(chunk)
        ahead = taken / bytes_per_second - (time.monotonic() - start)
        if ahead > 0:
            time.sleep(ahead)
PY
drain=$!

HOME="$work/home" "$standalone" >/dev/null 2>&1 &
app=$!
sleep 4
window=$(xdotool search --sync --onlyvisible --pid "$app" | head -n 1)
size() {
  xdotool getwindowgeometry "$window" | awk -F '[ x]+' '/Geometry/ { print $3, $4 }'
}
# The window opens around the editor's initial 1000 x 800; what it has beyond that is its own
# title bar and border.
read -r outer_width outer_height < <(size)
xdotool windowsize "$window" $((width + outer_width - 1000)) $((height + outer_height - 800))
sleep 2
read -r outer_width outer_height < <(size)

ticks_now() {
  awk '{ print $14 + $15 }' "/proc/$app/stat"
}

share() {
  local before after
  before=$(ticks_now)
  sleep "$seconds"
  after=$(ticks_now)
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

if [ "$page" = sound ]; then
  # The SOUND page key, in the transport row 85 pixels under the picture (source/panel/TransportRow.h);
  # the window's decoration lies above the editor and evenly beside it.
  picture=$(awk -v w="$width" -v h="$height" 'BEGIN { p = int(w * 0.5114025); if (h - 350 < p) p = h - 350; print p }')
  xdotool mousemove --window "$window" $(((outer_width - width) / 2 + 488)) $((outer_height - height + picture + 97)) click 1
  sleep 2
fi

echo "editor ${width} x ${height} in a window of ${outer_width} x ${outer_height}, $page page, $seconds s each"
echo "idle: $(share) % of a core"
"$here/../tests/host/press-play.sh" "$window"
sleep 1
echo "playing the demo pattern: $(share) % of a core"
