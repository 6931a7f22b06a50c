#!/usr/bin/env bash
# Draws the Windows installer's pictures with ImageMagick from the editor's (resources/images):
#   packaging/windows/vorl.ico      the installer's and uninstaller's icon, and the installed-programs
#                                   entry's: the dog's head at 256, 48, 32 and 16 pixels
#   packaging/windows/welcome.bmp   the left side of the first and last pages: the dog over the
#                                   wordmark and the product's name on the editor's background,
#                                   164x314, 24-bit
# The files are committed, so every build packs the same bytes; run this again only when the
# pictures change. No time or name is written into them (-strip, BMP3).
set -euo pipefail
cd "$(dirname "$0")/../.."

in=resources/images
out=packaging/windows
mkdir -p "$out"
background='#06070d'

# The head on a square canvas, centred; each size scaled down from the full picture.
convert "$in/dog.png" -background none -gravity center -extent 1017x1017 \
    \( -clone 0 -resize 256x256 \) \( -clone 0 -resize 48x48 \) \
    \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 16x16 \) \
    -delete 0 -strip "$out/vorl.ico"

convert -size 164x314 "xc:$background" \
    \( "$in/dog.png" -resize 132x \) -gravity north -geometry +0+46 -composite \
    \( "$in/wordmark.png" -resize 140x \) -gravity north -geometry +0+200 -composite \
    -font resources/fonts/ChakraPetch-Bold.ttf -pointsize 24 -fill '#c9d2e0' -annotate +0+244 'VORL' \
    -alpha off -type TrueColor -strip BMP3:"$out/welcome.bmp"

identify "$out/vorl.ico" "$out/welcome.bmp"
