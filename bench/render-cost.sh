#!/usr/bin/env bash
# render-cost.sh [BUILD_DIR] [VOICEFLOOR_SOURCE] [BEND]
# (RENDER_BUILD=DIR renders with the tessaro-render and bundle of another build, for a comparison;
# the project is made with BUILD_DIR's tessaro_render_project.)
# Instructions per voice-frame of tessaro-render on the project of the scalar floor's README: eight
# looping, filtered pads on every step (tessaro_render_project; with BEND, every hit also bends),
# playing the eight samples that voicefloor dumps. Callgrind counts every instruction of a long
# render and of a short one (in every process the render starts); their difference over the extra
# voice-frames (8 voices x 48000 frames a second) leaves start-up out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
renderBuild=$(realpath "${RENDER_BUILD:-$build}")
floor=$(realpath "${2:-$here/../../shared/perf/voicefloor.cpp}")
bend=${3:-0}
shortBars=${SHORT_BARS:-1}
longBars=${LONG_BARS:-31}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -O2 -std=c++17 -o "$work/voicefloor" "$floor"
mkdir -p "$work/samples"
(cd "$work" && ./voicefloor --dump-samples samples >/dev/null)
"$build/bench/tessaro_render_project" "$work/samples" "$work/project.tsro" "$bend"

instructions() {
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/$1.%p.cg" \
    "$renderBuild/tools/render/tessaro-render" --bars "$2" --out "$work/$1.wav" "$work/project.tsro" \
    >"$work/$1.log" 2>&1
  cat "$work/$1".*.cg | grep -E "^(summary|totals):" | awk '$1 == "summary:" { sum += $2 } END { printf "%.0f\n", sum }'
}
short=$(instructions short "$shortBars")
long=$(instructions long "$longBars")
# 120 BPM, four beats a bar: two seconds of 48 kHz a bar.
voiceFrames=$(( (longBars - shortBars) * 2 * 48000 * 8 ))
printf "short %s bars: %s Ir; long %s bars: %s Ir; marginal per voice-frame: %.2f\n" \
  "$shortBars" "$short" "$longBars" "$long" "$(echo "($long - $short) / $voiceFrames" | bc -l)"
