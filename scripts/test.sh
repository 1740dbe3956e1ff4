#!/usr/bin/env bash
# Builds everything and runs every test twice: an optimised build, then one
# under AddressSanitizer and UndefinedBehaviorSanitizer; then every libFuzzer
# target for a fixed count of inputs from a fixed seed (clang, build-fuzz).
# "scripts/fuzz.sh NAME RUNS" is a target's long run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)
# ccache keeps the three builds from compiling again what an earlier run did.
cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cache[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
bash scripts/shuffled.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVERKADO_SANITIZE=ON -DVERKADO_BENCH=OFF -DVERKADO_PACKAGE_TEST=OFF "${cache[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVERKADO_FUZZ=ON -DVERKADO_TESTS=OFF -DVERKADO_BENCH=OFF "${cache[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure -L fuzz -j "$jobs" --timeout 300
