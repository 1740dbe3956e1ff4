#!/usr/bin/env bash
# The long run of one fuzz target: NAME for RUNS inputs (default 10,000,000)
# from SEED (default 1), growing a corpus of its own in build-fuzz and
# keeping any crashing input there. Builds the target first.
# Usage: scripts/fuzz.sh NAME [RUNS] [SEED] [LIBFUZZER-FLAG...]
# (for example -max_total_time=600 to stop after ten minutes). ASAN_OPTIONS
# from outside are added to its own.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: scripts/fuzz.sh NAME [RUNS] [SEED]}
runs=${2:-10000000}
seed=${3:-1}
shift $(($# < 3 ? $# : 3))
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVERKADO_FUZZ=ON -DVERKADO_TESTS=OFF -DVERKADO_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_$name"
# Absolute: a target works in a scratch directory of its own.
corpus=$PWD/build-fuzz/fuzz/long/$name
artifacts=$PWD/build-fuzz/fuzz/artifacts/$name/
mkdir -p "$corpus" "$artifacts"
ASAN_OPTIONS=detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS} UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "build-fuzz/fuzz/fuzz_$name" -runs="$runs" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts" "$@" "$corpus" "$PWD/fuzz/corpus/$name"
