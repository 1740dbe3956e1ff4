#!/usr/bin/env bash
# Runs each test program of a build once as one process, its tests in shuffled
# order, so that state one test leaves behind for the next is found. The seed
# is printed; "scripts/shuffled.sh BUILD SEED" runs another order. The test
# command uses a fixed seed so that a run repeats exactly.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seed=${2:-4242}
echo "Shuffled one-process run, seed $seed (repeat: bash scripts/shuffled.sh $build $seed)"
failed=()
for program in "$build"/tests/test_*; do
  [[ -x $program ]] || continue
  # One test that builds a whole package: nothing to shuffle, minutes to spend.
  [[ $(basename "$program") == test_package ]] && continue
  if ! VERKADO_BUILD_DIR=$PWD/$build "$program" --gtest_shuffle --gtest_random_seed="$seed" \
        --gtest_brief=1 >"$build/shuffled-$(basename "$program").log" 2>&1; then
    failed+=("$(basename "$program")")
    tail -n 40 "$build/shuffled-$(basename "$program").log"
  fi
done
if ((${#failed[@]})); then
  echo "Failed in one process (seed $seed): ${failed[*]}"
  exit 1
fi
echo "Every test program passed as one process (seed $seed)."
