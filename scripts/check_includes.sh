#!/usr/bin/env bash
# Refuses every include that climbs with "..": a unit names another folder's
# header only as "folder/header.h", which the build lets it see only when it
# links that folder's library. Usage: check_includes.sh [--exclude-dir=NAME]
# DIR... (prints each offending line; exit 1 when there is one).
set -euo pipefail
(($#)) || { echo "usage: $0 DIR..." >&2; exit 2; }
found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.cxx' --include='*.hpp' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*\.\.' "$@" || true)
if [[ -n $found ]]; then
  echo "include with \"..\" refused:"
  echo "$found"
  exit 1
fi
echo "no include with \"..\" in ${*##--*}"
