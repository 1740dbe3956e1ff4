#!/usr/bin/env bash
# Builds the suite, prepares the demo shop and starts the till in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the till's chain needs; the tests and benchmarks are built by
# scripts/test.sh.
cmake --build build -j "$(nproc)" --target Verkado setup verkado-shop prepare-shop
if [ ! -d demo-shop ]; then
  build/tools/prepare-shop --demo demo-shop
fi
# Receipts and the drawer pulse go to files in the demo shop unless the
# environment names real ports.
export VERKADO_LPT1="${VERKADO_LPT1:-$PWD/demo-shop/drucker-lpt1.txt}"
export VERKADO_COM2="${VERKADO_COM2:-$PWD/demo-shop/schublade-com2.txt}"
exec build/tools/verkado-shop demo-shop
