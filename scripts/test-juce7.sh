#!/usr/bin/env bash
# Builds everything against Debian's JUCE 7.0.5, the framework of the Windows build, in a patched
# copy of it (cmake/Juce.cmake, VORL_JUCE=debian), and runs the whole suite through ctest: the
# Windows framework's proof on Linux.
# Usage: bash scripts/test-juce7.sh   Build tree: build-juce7 (VORL_JUCE7_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
build_dir=${VORL_JUCE7_BUILD_DIR:-build-juce7}
mkdir -p "$build_dir"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVORL_JUCE=debian > "$build_dir/configure.log" 2>&1 \
    || { tail -n 30 "$build_dir/configure.log"; exit 1; }
grep -E "^-- (Using|JUCE)" "$build_dir/configure.log" || true
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
