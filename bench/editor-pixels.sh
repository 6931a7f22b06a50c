#!/usr/bin/env bash
# Pictures of the hosted editor from two bundles (an older build's and this one's, say), compared
# pixel by pixel: four states (the opening state, MAYOR with negative feedback, the LFO mid-sweep,
# loud meters) at 860x540, 980x600 and 1600x1000, each taken with `vorl snapshot` on its own
# virtual X server. Prints the differing pixels and the largest channel difference of each pair;
# exits non-zero when any pair differs.
#
#   bench/editor-pixels.sh BUILD_DIR OLD_BUNDLE [NEW_BUNDLE]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:?usage: bench/editor-pixels.sh BUILD_DIR OLD_BUNDLE [NEW_BUNDLE]}"
old="${2:?usage: bench/editor-pixels.sh BUILD_DIR OLD_BUNDLE [NEW_BUNDLE]}"
new="${3:-$build/VantrelVorl_artefacts/Release/VST3/Vantrel Vorl.vst3}"
vorl="$build/tools/vorl/vorl"

for needed in "$vorl" ; do
    [[ -x "$needed" ]] || { echo "editor-pixels.sh: $needed is not built" >&2; exit 1; }
done
for bundle in "$old" "$new"; do
    [[ -d "$bundle" ]] || { echo "editor-pixels.sh: no bundle at $bundle" >&2; exit 1; }
done
command -v compare > /dev/null || { echo "editor-pixels.sh: ImageMagick's compare is not installed (scripts/deps.sh installs it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

states=(
    "opening|"
    "mayor-negative|--set chord=MAYOR --set feedback=-70"
    "lfo-mid-sweep|--set chord=SEPTIMA --set lfoDepth=100 --set lfoRate=1.3"
    "loud-meters|--set mix=100 --set feedback=95 --set output=6"
)
sizes=(860x540 980x600 1600x1000)

differing=0
largest_all=0
printf "%-16s %-10s %10s %10s\n" "state" "size" "pixels" "largest"
for entry in "${states[@]}"; do
    name="${entry%%|*}"
    read -r -a settings <<< "${entry#*|}"
    for size in "${sizes[@]}"; do
        for side in old new; do
            bundle="$old"
            [[ $side == new ]] && bundle="$new"
            xvfb-run -a -s "-screen 0 1700x1100x24" "$vorl" snapshot "$work/$side.png" --bundle "$bundle" --size "$size" \
                "${settings[@]}" --force > /dev/null
        done
        # compare prints its metric on stderr and exits 1 when the pictures differ.
        pixels=$(compare -metric AE "$work/old.png" "$work/new.png" null: 2>&1 || true)
        largest=$(compare -metric PAE "$work/old.png" "$work/new.png" null: 2>&1 | sed 's/ .*//' || true)
        printf "%-16s %-10s %10s %10s\n" "$name" "$size" "$pixels" "$largest"
        [[ "$pixels" == "0" ]] || differing=$((differing + 1))
        # PAE is in 16-bit units; in 8-bit steps it is that / 257.
        largest_all=$(( ${largest%.*} > largest_all ? ${largest%.*} : largest_all ))
    done
done

if [[ $differing -gt 0 ]]; then
    echo "$differing of $(( ${#states[@]} * ${#sizes[@]} )) pictures differ; the largest difference of a channel is $(( (largest_all + 128) / 257 )) of 255"
    exit 1
fi
echo "all $(( ${#states[@]} * ${#sizes[@]} )) pictures are identical"
