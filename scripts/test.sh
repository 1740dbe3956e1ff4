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
sanitizers=(env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1)
phase() { echo "== $1 (after $SECONDS s)"; }
# A step run beside another keeps its output in a log, shown when it ends.
background=()
# Each runs in a process group of its own (job control on while it starts),
# so that an early end stops all of it. Not a session of its own: the
# scheduler would then share the cores between sessions and ignore the nice.
trap 'for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || true; done' EXIT
finish() {  # pid log
  local status=0
  wait "$1" || status=$?
  cat "$2"
  return "$status"
}

phase "optimised build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cache[@]}" >/dev/null
cmake --build build -j "$jobs"

# Clang gives the sanitizers and libFuzzer in one tree. A tree an older run
# configured with another compiler is made anew.
grep -qs '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt || rm -rf build-asan
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVERKADO_SANITIZE=ON \
  -DVERKADO_FUZZ=ON -DVERKADO_BENCH=OFF -DVERKADO_PACKAGE_TEST=OFF "${cache[@]}" >/dev/null
# The optimised tests mostly wait for screens, servers and flushes: the
# sanitizer tree builds meanwhile, at a lower priority so that it only takes
# what the tests leave.
phase "optimised tests, the sanitizer build beside them"
set -m
nice -n 10 cmake --build build-asan -j "$jobs" </dev/null >build-asan/build.log 2>&1 &
asan_build=$!
set +m
background+=("$asan_build")
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
phase "optimised tests passed; the sanitizer build"
finish "$asan_build" build-asan/build.log

# ctest adds what is no test program's: the crash harness and the fuzz
# targets, run beside the shuffled programs. The layering checks read the
# library graph, the same in both trees; the optimised run has done them.
phase "sanitizer tests"
set -m
"${sanitizers[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 \
  -R '^(crash_harness|fuzz_)' </dev/null >build-asan/ctest.log 2>&1 &
asan_ctest=$!
set +m
background+=("$asan_ctest")
# Two programs per core: the longest (the central database, the end-to-end
# runs) mostly wait for PostgreSQL and tmux, and would hold both cores'
# places while the busy ones queue behind them.
VERKADO_JOBS=$((jobs * 2)) "${sanitizers[@]}" bash scripts/shuffled.sh build-asan
finish "$asan_ctest" build-asan/ctest.log
phase "all passed"
