#!/usr/bin/env bash
# Renders the PNG icons of the hicolor theme from data/icons/tesmar.svg (rsvg-convert, Debian
# librsvg2-bin). The PNGs are committed: run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" data/icons/tesmar.svg -o "data/icons/png/tesmar-$size.png"
done
