#!/usr/bin/env bash
# Draws docs/presets.png: every factory preset's editor, small, in the table's order, each with its
# name and character under it, as `vorl snapshot --preset` shows it on a virtual X server.
# Usage: bash tools/art/make-preset-sheet.sh [BUILD_DIR]   (default build; needs vorl built there)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
vorl=$build/tools/vorl/vorl
[ -x "$vorl" ] || { echo "make-preset-sheet: no vorl in $build (build the vorl target)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

trim() { sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<< "$1"; }
tiles=()
n=0
while IFS='|' read -r -a fields; do
    name=$(trim "${fields[0]:-}")
    case "$name" in ''|'#'*|name) continue ;; esac
    character=$(trim "${fields[1]}")
    n=$((n + 1))
    tile=$(printf '%s/%02d.png' "$work" "$n")
    xvfb-run -a -s "-screen 0 1280x1024x24" "$vorl" snapshot "$tile" --size 980x600 --preset "$name" > /dev/null
    convert "$tile" -resize 320x196 -background '#06070d' -fill '#ffc46a' -font resources/fonts/ChakraPetch-Bold.ttf \
        -pointsize 15 label:"$name · $character" -gravity center -append "$tile"
    tiles+=("$tile")
done < resources/presets/factory.txt

montage "${tiles[@]}" -tile 4x -geometry +6+6 -background '#06070d' -depth 8 PNG24:docs/presets.png
identify docs/presets.png
