#!/bin/sh
# Renders the form filler's icon at the sizes desktops look for. Run after changing the SVG
# (needs rsvg-convert, Debian package librsvg2-bin); the PNG files are kept in the repository so
# that building needs no SVG renderer.
set -eu
cd "$(dirname "$0")/../app/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" tarvex-form-filler.svg -o "tarvex-form-filler-$size.png"
done
