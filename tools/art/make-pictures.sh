#!/usr/bin/env bash
# Draws the editor header's two pictures with ImageMagick: the wordmark in the product's amber,
# set in the embedded Chakra Petch Bold, and the dog mascot. Both are 8-bit RGBA PNGs; only their
# proportions matter to the editor, which scales them into the header.
set -euo pipefail
cd "$(dirname "$0")/../.."

out=resources/images
mkdir -p "$out"

convert -size 895x232 xc:none -font resources/fonts/ChakraPetch-Bold.ttf -pointsize 190 -fill '#ffc46a' \
    -gravity center -annotate +0+8 'VANTREL' PNG32:"$out/wordmark.png"

# A friendly round head: brown ears, amber face, a lighter muzzle, dark eyes with highlights, a nose,
# a smile and a tongue.
convert -size 900x1017 xc:none \
    -fill '#5a4128' -draw "ellipse 190,330 120,260 -15,195" -draw "ellipse 710,330 120,260 -15,195" \
    -fill '#d9862b' -draw "ellipse 450,520 330,360 0,360" \
    -fill '#e8a65c' -draw "ellipse 450,720 200,170 0,360" \
    -fill '#ffe2b0' -draw "ellipse 450,760 150,120 0,360" \
    -fill '#06070d' -draw "ellipse 330,470 38,48 0,360" -draw "ellipse 570,470 38,48 0,360" \
    -fill '#ffffff' -draw "circle 342,455 352,455" -draw "circle 582,455 592,455" \
    -fill '#06070d' -draw "ellipse 450,650 70,48 0,360" \
    -stroke '#06070d' -strokewidth 14 -fill none \
    -draw "path 'M 450,698 L 450,760 M 450,760 Q 400,810 350,775 M 450,760 Q 500,810 550,775'" \
    -stroke none -fill '#ff5a36' -draw "ellipse 450,840 46,52 0,180" \
    -depth 8 PNG32:"$out/dog.png"

identify "$out/wordmark.png" "$out/dog.png"
