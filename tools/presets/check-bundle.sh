#!/usr/bin/env bash
# Checks that another build of the plug-in (an earlier release, say) reads every factory preset as
# this tree's table says: for each preset, a render of the demo input through BUNDLE with
# --preset NAME must equal, sample for sample, a render with the table's ten values set one by one.
# A bundle that could not read a preset would render it with other values.
# Usage: bash tools/presets/check-bundle.sh BUNDLE [BUILD_DIR]   (BUILD_DIR: default build)
set -euo pipefail
cd "$(dirname "$0")/../.."

[ $# -ge 1 ] || { echo "usage: check-bundle.sh BUNDLE [BUILD_DIR]" >&2; exit 2; }
bundle=$1
build=${2:-build}
vorl=$build/tools/vorl/vorl
[ -e "$bundle" ] || { echo "check-bundle: no bundle at $bundle" >&2; exit 2; }
if [ ! -x "$vorl" ] || [ ! -x "$build/tools/vorl_demo_source" ]; then echo "check-bundle: build vorl and vorl_demo_source in $build first" >&2; exit 2; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/vorl_demo_source" "$work/demo.wav"

params=(note fine chord feedback damping lfoRate lfoDepth stereo mix output)
checked=0
failed=0
trim() { sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<< "$1"; }
while IFS='|' read -r -a fields; do
    name=$(trim "${fields[0]:-}")
    case "$name" in ''|'#'*|name) continue ;; esac
    settings=()
    for i in "${!params[@]}"; do
        settings+=(--set "${params[$i]}=$(trim "${fields[$((i + 2))]}")")
    done
    "$vorl" render "$work/demo.wav" "$work/preset.wav" --force --bundle "$bundle" --preset "$name" > /dev/null
    "$vorl" render "$work/demo.wav" "$work/values.wav" --force --bundle "$bundle" "${settings[@]}" > /dev/null
    if cmp -s "$work/preset.wav" "$work/values.wav"; then
        echo "$name: read as the table says"
    else
        echo "$name: DIFFERS"
        failed=$((failed + 1))
    fi
    checked=$((checked + 1))
done < resources/presets/factory.txt

echo "check-bundle: $((checked - failed)) of $checked presets read as the table says by $bundle"
[ $failed -eq 0 ]
