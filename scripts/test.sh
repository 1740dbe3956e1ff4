#!/usr/bin/env bash
# Builds everything and runs every test twice: each test as a process of its
# own in an optimised build; then under AddressSanitizer and
# UndefinedBehaviorSanitizer each test program once as one process, its tests
# in shuffled order (scripts/shuffled.sh), so that state one test leaves for
# the next is found; then every libFuzzer target for a fixed count of inputs
# from a fixed seed (clang, build-fuzz).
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

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVERKADO_SANITIZE=ON -DVERKADO_BENCH=OFF -DVERKADO_PACKAGE_TEST=OFF "${cache[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
sanitizers=(env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1)
"${sanitizers[@]}" bash scripts/shuffled.sh build-asan
# ctest adds what is no test program's: the crash harness. The layering
# checks read the library graph, the same in both trees; the optimised run
# has done them.
"${sanitizers[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 -R '^crash_harness'

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVERKADO_FUZZ=ON -DVERKADO_TESTS=OFF -DVERKADO_BENCH=OFF "${cache[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure -L fuzz -j "$jobs" --timeout 300
