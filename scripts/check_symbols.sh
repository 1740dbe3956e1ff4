#!/usr/bin/env bash
# Fails when the objects of a lower library need a symbol that only a library
# it may not use defines: a hand-written declaration gets past the include
# paths, but not past the linker's view of what each archive needs.
# Usage: check_symbols.sh LIBRARY_OR_OBJECT... -- FORBIDDEN_LIBRARY...
set -euo pipefail
lower=()
while (($#)) && [[ $1 != -- ]]; do lower+=("$1"); shift; done
(($#)) && shift
((${#lower[@]})) || { echo "usage: $0 LIB... -- FORBIDDEN..." >&2; exit 2; }
((${#@})) || { echo "nothing forbidden for ${lower[*]}"; exit 0; }

# Strong definitions only: inline and template code is defined weakly in
# every archive that uses it and says nothing about layering. Each library is
# forbidden to most others, so its list is kept beside it (LIBRARY.symbols)
# until the library changes; it is written whole or not at all, as checks
# run side by side.
defined_symbols() {
  local list=$1.symbols
  if [[ ! $list -nt $1 ]]; then
    local part
    part=$(mktemp "$list.XXXXXX")
    nm --defined-only -g "$1" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ {print $3}' | sort -u >"$part"
    mv -f "$part" "$list"
  fi
  cat "$list"
}

needed=$(nm -u "${lower[@]}" | awk 'NF == 2 && $1 == "U" {print $2}' | sort -u)
bad=0
for higher in "$@"; do
  defined=$(defined_symbols "$higher")
  hits=$(comm -12 <(echo "$needed") <(echo "$defined"))
  if [[ -n $hits ]]; then
    bad=1
    echo "$(basename "${lower[0]}") needs from $(basename "$higher"):"
    c++filt <<<"$hits" | sed 's/^/  /'
  fi
done
((bad == 0)) && echo "$(basename "${lower[0]}") needs nothing of: $(for h in "$@"; do basename "$h"; done | tr '\n' ' ')"
exit "$bad"
