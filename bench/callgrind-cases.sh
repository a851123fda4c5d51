#!/usr/bin/env bash
# callgrind-cases.sh BENCH_BINARY OUTDIR [CASE...]
# Instructions of processBlock alone (callgrind), one iteration of each case of EngineBench.cpp,
# per voice-frame (48000 frames x 8 voices a case) and per output frame.
set -euo pipefail
bin=$1
out=$2
shift 2
mkdir -p "$out"
cases=${*:-plainOneShots loopsWithFilterBendPanAndLevelChanging voicesRenderingAlone sequencerPlaying/demoPattern sequencerPlaying/allTracksEveryStep sequencedLoopsWithEnvelopes sequencedBendingLoops lockedBlockAtTempo/2 lockedBlockAtTempo/308}
# JOBS at a time (default 4): the machine is shared.
run() {
  n=$(echo "$1" | tr / _)
  valgrind --tool=callgrind --callgrind-out-file="$out/$n.cg" --toggle-collect='TessaroEngine::processBlock*' \
    "$bin" --benchmark_filter="^$1\$" --benchmark_min_time=0.000001 >"$out/$n.out" 2>"$out/$n.err"
}
export -f run
export bin out
printf '%s\n' $cases | xargs -P "${JOBS:-4}" -I{} bash -c 'run "$@"' _ {}
for c in $cases; do
  n=$(echo "$c" | tr / _)
  ir=$(grep -E "^summary:|^totals:" "$out/$n.cg" | head -1 | awk '{print $2}')
  printf "%-42s Ir=%12s perVF=%8.2f perFrame=%8.2f\n" "$c" "$ir" "$(echo "$ir/384000" | bc -l)" "$(echo "$ir/48000" | bc -l)"
done
