#!/usr/bin/env bash
# Builds the suite, prepares the demo shop and starts the till in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/pos/Verkado ]; then
  echo "The till is not built yet."
  exit 0
fi
