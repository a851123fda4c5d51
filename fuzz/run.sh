#!/usr/bin/env bash
# Builds the fuzz targets (the state reader, the kit reader, the sample readers) with clang in
# BUILD_DIR and runs each for SECONDS, from seeds the instrument itself writes, the corpus checked
# in under fuzz/corpus, and whatever corpus earlier runs kept in BUILD_DIR. Findings (inputs
# that crashed or broke a check) land in BUILD_DIR/findings; the script fails when there are any.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "$1" && cd "$1" && pwd)"
seconds="$2"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_FUZZ=ON -DTESSARO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tessaro_fuzz_state tessaro_fuzz_kit tessaro_fuzz_sample tessaro_fuzz_seeds

mkdir -p "$build/seeds" "$build/findings"
export LSAN_OPTIONS="suppressions=$root/fuzz/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$build/fuzz/tessaro_fuzz_seeds" "$build/seeds/state" "$build/seeds/kit" "$build/seeds/sample"

for target in state kit sample; do
  mkdir -p "$build/corpus/$target"
  checked_in=()
  if [ -d "$root/fuzz/corpus/$target" ]; then checked_in=("$root/fuzz/corpus/$target"); fi
  echo "fuzzing the $target reader for $seconds s"
  "$build/fuzz/tessaro_fuzz_$target" "$build/corpus/$target" "$build/seeds/$target" "${checked_in[@]}" \
    -dict="$root/fuzz/$target.dict" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
    -timeout=30 -artifact_prefix="$build/findings/$target-" -print_final_stats=1 2>&1 |
    grep -E "^(#[0-9]+[[:space:]]+DONE|stat::|==|SUMMARY|artifact_prefix|Test unit written)" || true
done

if [ -n "$(ls -A "$build/findings")" ]; then
  echo "fuzz findings in $build/findings:"
  ls "$build/findings"
  exit 1
fi
echo "no fuzz findings"
