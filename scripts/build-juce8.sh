#!/usr/bin/env bash
# Builds against JUCE 8 from a release tarball.
# Usage: bash scripts/build-juce8.sh [JUCE_TARBALL] [TARGET...]
#   JUCE_TARBALL defaults to ../shared/vendor/JUCE-8.0.12.tar.gz; with no target, builds everything.
# The tarball is unpacked inside the build tree (VORL_JUCE8_BUILD_DIR, default build-juce8), our
# patches for its version are applied to it (cmake/juce-patches/VERSION/, scripts/juce-patches.sh),
# and the build is configured with -DFETCHCONTENT_SOURCE_DIR_JUCE pointing at it.
# expat is built from Debian's source and linked in (scripts/expat-source.sh). With VORL_PORTABLE=1
# the C++ runtime is linked into the module too (-DVORL_PORTABLE_BUNDLE=ON), as the release
# packages hold it; nothing else differs, so both builds share what ccache compiled. The tests and
# the validators use the default build, in which the plug-in takes operator new from the process's
# C++ runtime, where pluginval's allocation check sees it. VORL_VERSION builds as another version
# (-DVORL_VERSION, for the release's upgrade test).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/juce-patches.sh

tarball=${1:-../shared/vendor/JUCE-8.0.12.tar.gz}
[ $# -eq 0 ] || shift
build_dir=${VORL_JUCE8_BUILD_DIR:-build-juce8}
# Unpacked and patched again whenever the tarball or the patches are not those of the last time.
juce_dir=$(unpack_patched_juce "$tarball" "$build_dir")
expat_dir=$(bash scripts/expat-source.sh "$build_dir/sources")
portable=OFF
[ "${VORL_PORTABLE:-0}" != 1 ] || portable=ON

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir" \
    -DFETCHCONTENT_SOURCE_DIR_EXPAT="$expat_dir" -DVORL_PORTABLE_BUNDLE=$portable -DVORL_VERSION="${VORL_VERSION:-}" \
    > "$build_dir/configure.log" 2>&1 || { tail -n 30 "$build_dir/configure.log"; exit 1; }
grep -E "Using JUCE|Using expat" "$build_dir/configure.log"
if [ $# -gt 0 ]; then
    cmake --build "$build_dir" -j"$(nproc)" --target "$@"
else
    cmake --build "$build_dir" -j"$(nproc)"
fi
