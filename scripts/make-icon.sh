#!/bin/sh
# Draws the installer's icon (resources/vorlune.ico: 16 and 32 pixels, the sizes the shell shows for a setup)
# with ImageMagick (then scripts/write-palette-icon.py): a blue tile with a white V over an orange arrow pointing
# into a tray. Run it again after changing the drawing; the .ico is kept in
# the tree so that builds do not need ImageMagick.
set -eu
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
  -fill '#1f5fa8' -draw 'roundrectangle 8,8 247,247 40,40' \
  -fill '#2f7fd8' -draw 'roundrectangle 20,20 235,130 30,30' \
  -stroke white -strokewidth 26 -fill none -draw 'polyline 62,44 128,150 194,44' \
  -stroke none -fill '#f29a2e' -draw 'polygon 98,132 158,132 158,170 190,170 128,222 66,170 98,170' \
  -fill white -draw 'rectangle 40,228 216,238' \
  "$tmp/icon.png"
# Written as 8-bit palette images (scripts/write-palette-icon.py): a third of
# the bytes of 32-bit ones in every setup and uninstaller.
for size in 16 32; do
  convert "$tmp/icon.png" -resize ${size}x${size} -depth 8 "rgba:$tmp/icon-$size.raw"
done
python3 scripts/write-palette-icon.py resources/vorlune.ico "16:$tmp/icon-16.raw" "32:$tmp/icon-32.raw"
