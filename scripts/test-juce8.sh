#!/usr/bin/env bash
# Builds everything against JUCE 8 from a release tarball (scripts/build-juce8.sh) and runs the
# whole test suite through ctest, as scripts/test.sh does against the installed JUCE.
# Usage: bash scripts/test-juce8.sh [JUCE_TARBALL]   (default: ../shared/vendor/JUCE-8.0.12.tar.gz)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-juce8.sh "${1:-../shared/vendor/JUCE-8.0.12.tar.gz}"
build_dir=${VORL_JUCE8_BUILD_DIR:-build-juce8}
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
