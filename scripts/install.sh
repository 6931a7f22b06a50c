#!/usr/bin/env bash
# Builds the plug-in in Release, installs the bundle into ~/.vst3 and shows what a host sees.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build_dir=${VORL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build_dir" --target VantrelVorl_VST3 vorl vorl_demo_source -j"$(nproc)"

bundle_name="Vantrel Vorl.vst3"
dest="$HOME/.vst3"
mkdir -p "$dest"
# Replace the bundle as a whole, so no file of an older build is left inside it.
rm -rf "${dest:?}/$bundle_name"
cp -R "$build_dir/VantrelVorl_artefacts/Release/VST3/$bundle_name" "$dest/"
echo "Installed $dest/$bundle_name"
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
