#!/usr/bin/env bash
# render-cost.sh [BUILD_DIR] [LONG_BARS] [SHORT_BARS]
# Instructions tessaro-render spends (callgrind) rendering eight looping, filtered pads on every
# step, the work of the careful scalar loop voicefloor.cpp: its samples, at 120 BPM and 48 kHz, the
# 24-bit mix. A long render (default 60 bars, 120 s) less a short one (1 bar, 2 s) leaves start-up
# out; the marginal cost is given per voice-frame (instructions / (frames x 8)), for the whole
# program and for its parts: the instance's processBlock (the engine behind the VST3 hosting), the
# WAV writing and the level meter.
# VOICEFLOOR_SOURCE names voicefloor.cpp (default /work/shared/perf/voicefloor.cpp); TESSARO_RENDER
# another tessaro-render to measure (an older build, say) with this build's project maker.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
long_bars=${2:-60}
short_bars=${3:-1}
voicefloor=${VOICEFLOOR_SOURCE:-/work/shared/perf/voicefloor.cpp}
render=${TESSARO_RENDER:-$build_dir/tools/render/tessaro-render}
make_project="$build_dir/bench/tessaro_render_cost_project"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++17 -o "$work/voicefloor" "$voicefloor"
mkdir "$work/samples"
"$work/voicefloor" --dump-samples "$work/samples" >/dev/null
"$make_project" "$work/samples" "$work/project.tsro"

# The inclusive instructions of the functions whose names contain $2, from callgrind's file $1
# (the largest such entry; 0 when none).
inclusive() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    { grep -F -- "$2" || true; } | awk '{ gsub(",", "", $1); if ($1 + 0 > m) m = $1 + 0 } END { printf "%.0f\n", m }'
}

parts=(total processBlock wav meter)
declare -A cost
for bars in "$short_bars" "$long_bars"; do
  out="$work/callgrind.$bars"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$render" "$work/project.tsro" --bars "$bars" \
    --out "$work/mix.wav" >/dev/null 2>"$work/valgrind.log"
  cost[total,$bars]=$(grep -E '^(summary|totals):' "$out" | head -1 | awk '{ print $2 }')
  cost[processBlock,$bars]=$(inclusive "$out" "VST3PluginInstance::processBlock(juce::AudioBuffer<float>")
  # Before WavWriter: the framework's writer; after: the renderer's own.
  wav_old=$(inclusive "$out" "AudioFormatWriter::writeFromAudioSampleBuffer")
  wav_new=$(inclusive "$out" "WavWriter::write(")
  cost[wav,$bars]=$((wav_old > wav_new ? wav_old : wav_new))
  cost[meter,$bars]=$(inclusive "$out" "LevelMeter::add(")
done

voice_frames=$(((long_bars - short_bars) * 96000 * 8))
printf '%-13s %16s %16s %16s %12s\n' part "${short_bars} bars" "${long_bars} bars" marginal per-voice-frame
for part in "${parts[@]}"; do
  short=${cost[$part,$short_bars]}
  long=${cost[$part,$long_bars]}
  printf '%-13s %16d %16d %16d %12.2f\n' "$part" "$short" "$long" $((long - short)) \
    "$(awk -v d=$((long - short)) -v n="$voice_frames" 'BEGIN { printf "%.3f", d / n }')"
done
