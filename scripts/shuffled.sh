#!/usr/bin/env bash
# Runs each test program of a build once as one process, its tests in shuffled
# order, so that state one test leaves behind for the next is found. The seed
# is printed; "scripts/shuffled.sh BUILD SEED" runs another order. The test
# command uses a fixed seed so that a run repeats exactly, and runs this in
# the sanitizer build. Programs run side by side, one per core
# (VERKADO_JOBS=N sets how many); each log is BUILD/shuffled-PROGRAM.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seed=${2:-4242}
jobs=${VERKADO_JOBS:-$(nproc)}
# A hung program must end the run, not hold it for ever (ctest's own limit
# per test is 600 s in the sanitizer build).
limit=${VERKADO_PROGRAM_TIMEOUT:-900}
echo "Shuffled one-process run, seed $seed (repeat: bash scripts/shuffled.sh $build $seed)"

# The long programs (the central database, the end-to-end runs) start first,
# so that the short ones fill the cores while they run.
programs=()
for program in "$build"/tests/test_central "$build"/tests/test_e2e_* "$build"/tests/test_*; do
  [[ -f $program && -x $program ]] || continue
  # One test that builds a whole package: nothing to shuffle, minutes to spend.
  [[ $(basename "$program") == test_package ]] && continue
  [[ " ${programs[*]} " == *" $program "* ]] && continue
  programs+=("$program")
done

declare -A names=() started=()
failed=()
start() {
  local name
  name=$(basename "$1")
  VERKADO_BUILD_DIR=$PWD/$build timeout "$limit" "$1" --gtest_shuffle --gtest_random_seed="$seed" \
    --gtest_brief=1 >"$build/shuffled-$name.log" 2>&1 &
  names[$!]=$name
  started[$!]=$SECONDS
}
# Waits for any one program and reports it.
reap() {
  local pid status=0
  wait -n -p pid || status=$?
  local name=${names[$pid]}
  local note=""
  ((status == 124)) && note=", FAILED: still running after $limit s"
  ((status && status != 124)) && note=", FAILED (exit $status)"
  echo "  $name: $((SECONDS - started[$pid])) s$note"
  if ((status)); then
    failed+=("$name")
    tail -n 40 "$build/shuffled-$name.log"
  fi
  unset "names[$pid]" "started[$pid]"
}
for program in "${programs[@]}"; do
  ((${#names[@]} < jobs)) || reap
  start "$program"
done
while ((${#names[@]})); do reap; done

if ((${#failed[@]})); then
  echo "Failed in one process (seed $seed): ${failed[*]}"
  exit 1
fi
echo "Every test program passed as one process (seed $seed)."
