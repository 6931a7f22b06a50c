#!/usr/bin/env bash
# Builds what the Linux release ships (scripts/build.sh: JUCE 8.0.12 with our patches, the portable
# module) and installs it for this user: the bundle into ~/.vst3, the factory presets into
# ~/.vst3/presets/Vantrel/Vantrel Vorl/, where VST 3 hosts look. Then shows what a host sees and
# renders the demo through the installed bundle.
#
# A preset of the user's own is never replaced: the folder is also where hosts save the user's
# presets. A factory preset is written where no file of its name is, or over the one this script
# wrote there last time (listed with its checksum in .vantrel-vorl-factory in that folder); a file
# of that name with other contents is the user's and stays, and the script says so.
#
# Usage: bash scripts/install.sh            build and install
#        bash scripts/install.sh --remove   remove the bundle and the factory presets this script
#                                           installed, where they are still as it left them
set -euo pipefail
cd "$(dirname "$0")/.."

bundle_name="Vantrel Vorl.vst3"
dest="$HOME/.vst3"
presets="$dest/presets/Vantrel/Vantrel Vorl"
manifest="$presets/.vantrel-vorl-factory"

# The factory presets this script installed that are still as it left them, one name a line.
unchanged_factory_presets() {
    [ -f "$manifest" ] || return 0
    local sum name
    while read -r sum name; do
        [ -n "$name" ] && [ -f "$presets/$name" ] || continue
        [ "$(sha256sum "$presets/$name" | cut -d' ' -f1)" = "$sum" ] && echo "$name"
    done < "$manifest"
}

case "${1:-}" in
    "") ;;
    --remove)
        removed=0
        while IFS= read -r name; do
            rm -f "$presets/$name"
            removed=$((removed + 1))
        done < <(unchanged_factory_presets)
        rm -f "$manifest"
        rm -rf "${dest:?}/$bundle_name"
        rmdir "$presets" "$(dirname "$presets")" 2> /dev/null || true
        echo "Removed $dest/$bundle_name and $removed factory presets; your own presets stay"
        exit 0 ;;
    *) echo "install: unknown option '$1' (--remove)" >&2; exit 2 ;;
esac

build_dir=${VORL_BUILD_DIR:-build}
VORL_BUILD_DIR=$build_dir bash scripts/build.sh VantrelVorl_VST3 vorl vorl_presets vorl_demo_source
factory=$(sed -n 's/^VORL_FACTORY_PRESETS:PATH=//p' "$build_dir/CMakeCache.txt")

mkdir -p "$dest" "$presets"
# The bundle is replaced as a whole, so no file of an older build is left inside it.
rm -rf "${dest:?}/$bundle_name"
cp -R "$build_dir/VantrelVorl_artefacts/Release/VST3/$bundle_name" "$dest/"

declare -A ours=()
if [ -f "$manifest" ]; then
    while read -r sum name; do
        [ -n "$name" ] && ours[$name]=$sum
    done < "$manifest"
fi
installed=0
kept=()
new_manifest=$(mktemp "$presets/.vantrel-vorl-factory.XXXXXX")
trap 'rm -f "$new_manifest"' EXIT
for file in "$factory"/*.vstpreset; do
    name=$(basename "$file")
    target="$presets/$name"
    if [ -e "$target" ] && ! cmp -s "$file" "$target"; then
        current=$(sha256sum "$target" | cut -d' ' -f1)
        if [ "${ours[$name]:-}" != "$current" ]; then
            kept+=("$name")
            continue
        fi
    fi
    cp "$file" "$target.new" && mv "$target.new" "$target"
    echo "$(sha256sum "$target" | cut -d' ' -f1) $name" >> "$new_manifest"
    installed=$((installed + 1))
done
chmod 644 "$new_manifest"
mv "$new_manifest" "$manifest"
trap - EXIT

echo "Installed $dest/$bundle_name"
echo "Installed $installed factory presets in $presets"
for name in "${kept[@]}"; do
    echo "Kept your own $presets/$name: a factory preset has that name and was not installed over it"
done
echo "To remove them: bash scripts/install.sh --remove (your own presets stay)"
echo

"$build_dir/tools/vorl/vorl" info "$dest/$bundle_name"

# The demo: a few synthesised plucks and drum hits, rendered through the installed plug-in with a
# minor chord ringing on the plucks and a slow stereo sweep.
demo_dir="$build_dir/demo"
mkdir -p "$demo_dir"
"$build_dir/tools/vorl_demo_source" "$demo_dir/demo-dry.wav"
echo
"$build_dir/tools/vorl/vorl" render "$demo_dir/demo-dry.wav" "$demo_dir/demo-vorl.wav" --force \
    --bundle "$dest/$bundle_name" \
    --set note=A2 --set chord=MENOR --set feedback=88 --set damping=35 \
    --set lfoRate=0.25 --set lfoDepth=30 --set stereo=120 --set mix=55 --set output=-3
echo "Demo: dry input $demo_dir/demo-dry.wav, processed $demo_dir/demo-vorl.wav"
