#!/usr/bin/env bash
# Builds the Debian package of the suite into OUTDIR (one .deb). The programs
# go to /usr/lib/verkado, where the launcher finds the till and setup side by
# side; /usr/bin gets only names that begin with "verkado", each a link into
# that folder, with a manual page made from its --help text.
# VERKADO_PACKAGE_BUILD names an existing build tree to package instead of
# building one (the package test uses the test build).
set -euo pipefail
out=${1:?Aufruf: scripts/package.sh AUSGABEVERZEICHNIS}
cd "$(dirname "$0")/.."
src=$PWD
bash scripts/bootstrap.sh
mkdir -p "$out"
out=$(cd "$out" && pwd)

build=${VERKADO_PACKAGE_BUILD:-$src/build-package}
if [ -z "${VERKADO_PACKAGE_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERKADO_TESTS=OFF -DVERKADO_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

version=$(sed -n 's/^project(Verkado VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
version=${version:-2.1.0}
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
lib=$root/usr/lib/verkado
share=$root/usr/share
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

# Every installed program moves into the private folder.
mkdir -p "$lib" "$share/man/man1" "$share/doc/verkado" "$share/verkado"
mv "$root/usr/bin/"* "$lib/"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$lib"/*
chmod 0755 "$lib"/*

# The names on the PATH: verkado-* programs as they are, the others with the
# prefix; the till itself is started through verkado-shop.
path_name() {
  case "$1" in
    Verkado) echo "" ;;
    verkado*) echo "$1" ;;
    *) echo "verkado-$(echo "$1" | tr 'A-Z' 'a-z')" ;;
  esac
}
for program in "$lib"/*; do
  name=$(basename "$program")
  command=$(path_name "$name")
  [ -n "$command" ] || continue
  ln -s "../lib/verkado/$name" "$root/usr/bin/$command"
  {
    echo ".TH $(echo "$command" | tr 'a-z' 'A-Z') 1 \"$(date -u +%Y-%m-%d)\" \"Verkado $version\" \"Verkado\""
    echo ".SH NAME"
    summary=$(sed -n "s/^$command: //p" "$src/scripts/commands.txt" | head -1)
    echo "$command \\- ${summary:-Programm der Kassensuite Verkado}"
    echo ".SH BESCHREIBUNG"
    echo ".nf"
    "$program" --help | sed -e 's/\\/\\\\/g' -e 's/^\./\\\&./' -e "s/^'/\\\\\&'/"
    echo ".fi"
    echo ".SH SIEHE AUCH"
    echo "/usr/share/doc/verkado/README.md.gz"
  } | gzip -9n >"$share/man/man1/$command.1.gz"
done

# The console keymap, the help text of a new shop, the README.
cp tools/linux-console-ctrl-fkeys.map "$share/verkado/"
( cd "$work" && "$lib/prepare-shop" laden >/dev/null && cp laden/HILFE.TXT "$share/verkado/" )
gzip -9nc README.md >"$share/doc/verkado/README.md.gz"
# The journal shipping as a service, one instance per shop directory.
install -D -m 0644 scripts/systemd/verkado-sync@.service "$root/lib/systemd/system/verkado-sync@.service"
cat >"$share/doc/verkado/copyright" <<COPY
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: verkado
Source: https://www.verkado.example/

Files: *
Copyright: 2000-2026 Verkado Software
License: GPL-3+
 On Debian systems the full text of the license is in
 /usr/share/common-licenses/GPL-3.
COPY
printf 'verkado (%s) stable; urgency=low\n\n  * Package of the point-of-sale suite.\n\n -- Verkado Software <kasse@verkado.example>  %s\n' \
  "$version" "$(date -R -u -d @"${SOURCE_DATE_EPOCH:-$(date +%s)}")" | gzip -9n >"$share/doc/verkado/changelog.gz"
find "$root" -type d -exec chmod 0755 {} +
find "$share" -type f -exec chmod 0644 {} +

# Dependencies as dpkg-shlibdeps finds them in the programs.
mkdir -p "$work/debian" "$root/DEBIAN"
printf 'Source: verkado\n\nPackage: verkado\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "$lib"/* 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
cat >"$root/DEBIAN/control" <<CONTROL
Package: verkado
Version: $version
Architecture: $arch
Maintainer: Verkado Software <kasse@verkado.example>
Installed-Size: $(du -sk "$root/usr" | cut -f1)
Depends: $depends
Section: misc
Priority: optional
Homepage: https://www.verkado.example/
Description: point-of-sale suite for small shops
 Verkado is a till for the text console: sales with receipt printer and
 cash drawer, customers, suppliers, stock, reports, and setup for the
 owner. verkado-shop starts the till in a shop directory, verkado-setup
 maintains it, verkado-backup keeps checked copies of its data.
CONTROL
deb="$out/verkado_${version}_${arch}.deb"
rm -f "$out"/verkado_*.deb
fakeroot dpkg-deb --build -Zxz --root-owner-group "$root" "$deb" >/dev/null
echo "$deb"
