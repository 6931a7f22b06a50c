#!/usr/bin/env bash
# Builds what the Linux release ships (scripts/build.sh: JUCE 8.0.12 with our patches, the portable
# module, in build/), the build install.sh installs, and runs the whole test suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
ctest --test-dir "${VORL_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
