#!/bin/sh
# Installs a build into a fresh folder with `cmake --install` and checks that each file lies where desktops,
# man and AppStream readers look for it: usage: check-installed-files.sh CMAKE BUILD_FOLDER PREFIX
set -eu
cmake=$1 build=$2 prefix=$3

fail() {
    echo "$1" >&2
    exit 1
}

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/quelvano" ] || fail "no program in bin"
entry=$prefix/share/applications/quelvano.desktop
grep -qx 'Exec=quelvano' "$entry" || fail "the desktop entry does not start quelvano"
grep -qx 'Icon=quelvano' "$entry" || fail "the desktop entry does not name the icon quelvano"
# The icon theme's folders name the icon's size, and it must be square.
for size in 64 128; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quelvano.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
done
gzip -dc "$prefix/share/man/man1/quelvano.1.gz" | grep -q '^\.TH QUELVANO 1 ' || fail "no manual page quelvano(1)"
grep -q '<id>io.github.quelvano.Quelvano</id>' "$prefix/share/metainfo/io.github.quelvano.Quelvano.metainfo.xml" ||
    fail "no AppStream metainfo"
echo "installed files in place"
