#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# and only those that are missing, so a second run costs nothing.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
          googletest libbenchmark-dev tmux kbd libssl-dev
          dpkg-dev fakeroot lintian clang libclang-rt-dev lld ccache
          postgresql-15 libpq-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  # The tests start throwaway clusters of their own; the packaged default
  # cluster would only take port 5432 and disk.
  if [[ " ${missing[*]} " == *" postgresql-15 "* && ! -e /etc/postgresql-common/createcluster.conf ]]; then
    "${sudo_cmd[@]}" mkdir -p /etc/postgresql-common
    echo "create_main_cluster = false" | "${sudo_cmd[@]}" tee /etc/postgresql-common/createcluster.conf >/dev/null
  fi
  # confold: a configuration file written above stays as it is (dpkg and ucf).
  DEBIAN_FRONTEND=noninteractive UCF_FORCE_CONFFOLD=1 "${sudo_cmd[@]}" apt-get install -y -qq -o Dpkg::Options::=--force-confold \
    "${missing[@]}"
fi
