#!/usr/bin/env bash
# Renders the program icon's fixed sizes for the icon theme from its scalable picture. Run after
# changing the picture (needs rsvg-convert, Debian package librsvg2-bin); the results are kept in
# the repository so that a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 256; do
    rsvg-convert -w "$size" -h "$size" io.github.lumbra.Lumbra.svg -o "$size.png"
done
