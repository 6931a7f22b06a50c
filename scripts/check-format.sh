#!/usr/bin/env bash
# Checks that our C++ sources (plugin ui dsp tests tools bench) are formatted as .clang-format says,
# with clang-format 14 (Debian 12's, which CI uses). Lists the files that are not and exits non-zero;
# scripts/format.sh fixes them.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" > /dev/null 2>&1; then
    echo "check-format: $clang_format not found (install the clang-format package: bash scripts/deps.sh)" >&2
    exit 2
fi

mapfile -t files < <(find plugin ui dsp tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

offenders=()
for f in "${files[@]}"; do
    if ! "$clang_format" --style=file --dry-run --Werror "$f" > /dev/null 2>&1; then
        offenders+=("$f")
    fi
done

if [ ${#offenders[@]} -gt 0 ]; then
    echo "check-format: ${#offenders[@]} of ${#files[@]} files are not formatted (bash scripts/format.sh fixes them):" >&2
    printf '  %s\n' "${offenders[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
