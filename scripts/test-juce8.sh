#!/usr/bin/env bash
# Builds everything against JUCE 8 from a release tarball and runs the whole test suite through
# ctest, as scripts/test.sh does against the installed JUCE.
# Usage: bash scripts/test-juce8.sh [JUCE_TARBALL]   (default: ../shared/vendor/JUCE-8.0.12.tar.gz)
# The tarball is unpacked inside the build tree (VORL_JUCE8_BUILD_DIR, default build-juce8) and the
# build is configured with -DFETCHCONTENT_SOURCE_DIR_JUCE pointing at it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

tarball=${1:-../shared/vendor/JUCE-8.0.12.tar.gz}
build_dir=${VORL_JUCE8_BUILD_DIR:-build-juce8}
[ -f "$tarball" ] || { echo "test-juce8: no JUCE tarball at $tarball" >&2; exit 2; }

mkdir -p "$build_dir"
# The archive's top folder (sed reads the whole listing, so tar never writes into a closed pipe).
top=$(tar -tzf "$tarball" | sed -n '1s|/.*||p')
[ -n "$top" ] || { echo "test-juce8: $tarball holds no JUCE tree" >&2; exit 2; }
if [ ! -f "$build_dir/$top/CMakeLists.txt" ]; then
    tar -xzf "$tarball" -C "$build_dir"
fi
juce_dir=$(cd "$build_dir/$top" && pwd)

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir" > "$build_dir/configure.log" 2>&1 \
    || { tail -n 30 "$build_dir/configure.log"; exit 1; }
grep -E "Using JUCE" "$build_dir/configure.log"
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
