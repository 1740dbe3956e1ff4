#!/usr/bin/env bash
# Builds everything and runs every test twice: an optimised build, then one
# under AddressSanitizer and UndefinedBehaviorSanitizer. The libFuzzer targets
# build and run apart (build-fuzz, scripts/fuzz.sh): their parallel ctest run
# still fails now and then and is not part of this command yet.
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
