#!/usr/bin/env bash
# The checks run as bash -c with their arguments passed in, so their text is in single quotes.
# shellcheck disable=SC2016
# Installs a build into a temporary DESTDIR as a packager does and checks the tree: every file
# the desktop needs, the desktop entry and the metainfo by their validators, the installed
# program's --version; then makes the .deb and checks that it depends on the Japanese font.
# Installs once more into a live prefix (no DESTDIR) to check that the desktop's caches are
# brought up to date there, and only there.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: check-install.sh BUILD_DIR}")
id=io.github.lumbra.Lumbra
destdir=$(mktemp -d /tmp/lumbra-install.XXXXXX)
trap 'rm -rf "$destdir"' EXIT

# Stand-ins for the two cache tools, first on PATH: each call is logged as "tool args...".
tools="$destdir/tools"
calls="$destdir/tool-calls"
mkdir "$tools"
: >"$calls"
for tool in update-desktop-database gtk-update-icon-cache; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$tools/$tool"
    chmod +x "$tools/$tool"
done

DESTDIR="$destdir" PATH="$tools:$PATH" cmake --install "$build" --prefix /usr >/dev/null
root="$destdir/usr"
failed=0
check() { # description, command...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi
}
check "a DESTDIR install leaves the desktop's caches to the package" test ! -s "$calls"

for file in bin/lumbra share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
    share/icons/hicolor/32x32/apps/$id.png share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png share/man/man1/lumbra.1 \
    share/doc/lumbra/copyright; do
    check "installed $file" test -s "$root/$file"
done
# The icon draws without a font: its lettering is outlines, not text.
check "the scalable icon has no text element" \
    bash -c '! grep -q "<text" "$1"' _ "$root/share/icons/hicolor/scalable/apps/$id.svg"
check "desktop-file-validate" desktop-file-validate "$root/share/applications/$id.desktop"
check "the desktop entry passes files and declares MP3 and the playlists" \
    bash -c 'grep -qx "Exec=lumbra %F" "$1" &&
             grep -qx "MimeType=audio/mpeg;audio/x-mpegurl;audio/mpegurl;application/vnd.apple.mpegurl;audio/x-scpls;" "$1"' _ \
    "$root/share/applications/$id.desktop"
check "the metainfo names the licence" \
    grep -q "<project_license>MIT</project_license>" "$root/share/metainfo/$id.metainfo.xml"
check "appstreamcli validate" appstreamcli validate --no-net \
    "$root/share/metainfo/$id.metainfo.xml"
check "the installed program prints its version" \
    bash -c '[ "$("$1" --version)" = "lumbra 1.0.0.1" ]' _ "$root/bin/lumbra"
if command -v man >/dev/null; then
    check "the manual page formats" bash -c 'man -l "$1" >/dev/null 2>&1' _ "$root/share/man/man1/lumbra.1"
fi

(cd "$build" && cpack -G DEB >/dev/null 2>&1)
deb=$(ls "$build"/lumbra_*.deb)
check "the package depends on the Japanese font" \
    bash -c 'dpkg-deb -f "$1" Depends | grep -q "fonts-ipafont-gothic"' _ "$deb"
check "the package depends on SDL2, which the fallback output loads" \
    bash -c 'dpkg-deb -f "$1" Depends | grep -q "libsdl2-2.0-0"' _ "$deb"
# The one-player socket is the player's own: Qt Network would only cost memory.
check "the package does not depend on Qt Network" \
    bash -c '! dpkg-deb -f "$1" Depends | grep -q "libqt6network"' _ "$deb"
check "the package holds the desktop entry" \
    bash -c 'dpkg-deb -c "$1" | grep -q "usr/share/applications/$2.desktop"' _ "$deb" "$id"
check "the package holds the copyright file" \
    bash -c 'dpkg-deb -c "$1" | grep -q "usr/share/doc/lumbra/copyright"' _ "$deb"
check "the package recommends Qt's Wayland platform" \
    bash -c 'dpkg-deb -f "$1" Recommends | grep -q "qt6-wayland"' _ "$deb"
# The caches are the triggers' affair where the package is installed: none is packed.
check "the package holds no desktop cache" \
    bash -c '! dpkg-deb -c "$1" | grep -Eq "mimeinfo.cache|icon-theme.cache"' _ "$deb"

# A live prefix: the caches of that prefix are brought up to date, once each.
live="$destdir/live"
: >"$calls"
(unset DESTDIR && PATH="$tools:$PATH" cmake --install "$build" --prefix "$live" >/dev/null)
check "an install into a live prefix updates the desktop's caches" \
    bash -c '[ "$(sort "$1")" = "$(printf "%s\n" "gtk-update-icon-cache -q -t -f $2/share/icons/hicolor" \
        "update-desktop-database -q $2/share/applications")" ]' _ "$calls" "$live"

[ "$failed" -eq 0 ]
