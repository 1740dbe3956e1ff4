#!/usr/bin/env bash
# Builds everything and runs every test twice: each test as a process of its
# own in an optimised build (g++); then in a build under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) each test program once as one process,
# its tests in shuffled order (scripts/shuffled.sh), so that state one test
# leaves for the next is found, the crash harness, and every libFuzzer target
# for a fixed count of inputs from a fixed seed.
# "scripts/fuzz.sh NAME RUNS" is a target's long run (its own optimised tree).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc)
# ccache keeps the builds from compiling again what an earlier run did; the
# tests' precompiled header needs these two relaxations to be cached.
export CCACHE_SLOPPINESS=pch_defines,time_macros
cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
phase() { echo "== $1 (after $SECONDS s)"; }

phase "optimised build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cache[@]}" >/dev/null
cmake --build build -j "$jobs"
phase "optimised tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# Clang gives the sanitizers and libFuzzer in one tree. A tree an older run
# configured with another compiler is made anew.
grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt || rm -rf build-asan
phase "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVERKADO_SANITIZE=ON \
  -DVERKADO_FUZZ=ON -DVERKADO_BENCH=OFF -DVERKADO_PACKAGE_TEST=OFF "${cache[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
phase "sanitizer tests"
sanitizers=(env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1)
"${sanitizers[@]}" bash scripts/shuffled.sh build-asan
# ctest adds what is no test program's: the crash harness and the fuzz
# targets. The layering checks read the library graph, the same in both
# trees; the optimised run has done them.
"${sanitizers[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 \
  -R '^(crash_harness|fuzz_)'
phase "all passed"
