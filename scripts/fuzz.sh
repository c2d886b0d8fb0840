#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz) and runs each for a
# bounded time on a copy of its seed corpus. A crash leaves its input in
# build-fuzz/findings/ and fails the script; turn it into a regular test case.
# FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRENDERDEMO_FUZZ=ON -DRENDERDEMO_ASSETS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
nice -n 10 cmake --build build-fuzz --target fuzz_obj fuzz_heightmap

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/findings
status=0
for target in obj heightmap; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/"$target"/* "$corpus"/
  echo "fuzz_$target: ${seconds} s"
  nice -n 10 "build-fuzz/tests/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len=65536 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    2>&1 | grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' \
    || true
  if ls build-fuzz/findings/"$target"-* > /dev/null 2>&1; then
    echo "fuzz_$target found a failing input: $(ls build-fuzz/findings/"$target"-*)"
    status=1
  fi
done
exit $status
