#!/usr/bin/env bash
# Formats our C++ sources (plugin ui dsp tests tools bench) in place as .clang-format says, with
# clang-format 14 (Debian 12's, which CI uses).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" > /dev/null 2>&1; then
    echo "format: $clang_format not found (install the clang-format package: bash scripts/deps.sh)" >&2
    exit 2
fi

find plugin ui dsp tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
    | xargs -0 "$clang_format" --style=file -i
