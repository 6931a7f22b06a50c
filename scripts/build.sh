#!/usr/bin/env bash
# Configures and builds what the Linux release ships: JUCE 8.0.12 with our patches (cmake/Juce.cmake
# gets and patches it), expat from Debian's source and the C++ runtime linked into the module
# (VORL_PORTABLE_BUNDLE). install.sh installs this build, test.sh tests it and package.sh packs it.
# Usage: bash scripts/build.sh [TARGET...]   (with no target, everything: plug-in, tools, tests)
#   VORL_BUILD_DIR     the build tree (default build)
#   VORL_JUCE_ARCHIVE  JUCE 8.0.12's release archive (default ../shared/vendor/JUCE-8.0.12.tar.gz
#                      where it is; with none, the build downloads it)
#   VORL_PORTABLE=0    links the module against the system's C++ runtime instead, where a host's
#                      own operator new sees the plug-in's allocations (pluginval's check); it
#                      compiles the same objects
#   VORL_VERSION       builds as another version X.Y.Z (the release's upgrade test)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/juce.sh

build_dir=${VORL_BUILD_DIR:-build}
mkdir -p "$build_dir"
portable=ON
[ "${VORL_PORTABLE:-1}" != 0 ] || portable=OFF
mapfile -t juce < <(vorl_juce_options release)
expat_dir=$(bash scripts/expat-source.sh "$build_dir/sources")

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "${juce[@]}" -DFETCHCONTENT_SOURCE_DIR_EXPAT="$expat_dir" \
    -DVORL_PORTABLE_BUNDLE=$portable -DVORL_VERSION="${VORL_VERSION:-}" > "$build_dir/configure.log" 2>&1 \
    || { tail -n 30 "$build_dir/configure.log"; exit 1; }
grep -E "^-- (Using|JUCE)" "$build_dir/configure.log" || true
if [ $# -gt 0 ]; then
    cmake --build "$build_dir" -j"$(nproc)" --target "$@"
else
    cmake --build "$build_dir" -j"$(nproc)"
fi
