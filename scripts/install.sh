#!/usr/bin/env bash
# Builds the plug-in in Release, installs the bundle into ~/.vst3 and shows what a host sees.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build_dir=${VORL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build_dir" --target VantrelVorl_VST3 vorl -j"$(nproc)"

bundle_name="Vantrel Vorl.vst3"
dest="$HOME/.vst3"
mkdir -p "$dest"
# Replace the bundle as a whole, so no file of an older build is left inside it.
rm -rf "${dest:?}/$bundle_name"
cp -R "$build_dir/VantrelVorl_artefacts/Release/VST3/$bundle_name" "$dest/"
echo "Installed $dest/$bundle_name"
echo

"$build_dir/tools/vorl/vorl" info "$dest/$bundle_name"
