#!/usr/bin/env bash
# Heap in use by one instance prepared at 192 kHz, by its open editor, and after 1, 10 and 100
# editor open/close cycles, measured with heaptrack. The probe stops in each state without freeing,
# so heaptrack reports the state's heap as "leaked"; differences between states give each cost.
#
#   bench/memory.sh [BUILD_DIR]      (default: build, configured with -DVORL_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
probe="$build/bench/vorl_memory_probe"

if [[ ! -x "$probe" ]]; then
    echo "memory.sh: $probe is not built (cmake --build $build --target vorl_memory_probe)" >&2
    exit 1
fi

if ! command -v heaptrack > /dev/null || ! command -v heaptrack_print > /dev/null; then
    echo "memory.sh: heaptrack is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Bytes in use in one state of the probe. heaptrack prints sizes such as 262.84K or 5.77M; they
# are read as powers of 1024, which can only overstate them.
in_use() {
    local name
    name="$(printf %s "$*" | tr " " _)"
    heaptrack -o "$work/$name" "$probe" "$@" > "$work/$name.log" 2>&1
    heaptrack_print "$work/$name.zst" 2> /dev/null | sed -n 's/^total memory leaked: //p' |
        awk '{ n = $1 + 0; u = substr ($1, length ($1));
               if (u == "K") n *= 1024; else if (u == "M") n *= 1048576; else if (u == "G") n *= 1073741824;
               printf "%d\n", n }'
}

framework=$(in_use framework)
instance=$(in_use instance)
editor=$(in_use editor)
cycles1=$(in_use cycles 1)
cycles10=$(in_use cycles 10)
cycles100=$(in_use cycles 100)

kib() { awk -v b="$1" 'BEGIN { printf "%.1f KiB", b / 1024 }'; }
verdict() { if (( $1 <= $2 )); then echo "within $3"; else echo "OVER $3"; fi; }

status=0
instanceCost=$(( instance - framework ))
editorCost=$(( editor - instance ))
growth=$(( cycles100 - cycles10 ))

printf '%-44s %14s\n' "framework only" "$(kib "$framework")"
printf '%-44s %14s   %s\n' "one instance at 192 kHz, beyond that" "$(kib "$instanceCost")" "$(verdict "$instanceCost" 1048576 "1 MiB")"
printf '%-44s %14s   %s\n' "its open editor, beyond the instance" "$(kib "$editorCost")" "$(verdict "$editorCost" 12582912 "12 MiB")"
printf '%-44s %14s\n' "after 1 editor open/close" "$(kib "$cycles1")"
printf '%-44s %14s\n' "after 10" "$(kib "$cycles10")"
printf '%-44s %14s\n' "after 100" "$(kib "$cycles100")"
# heaptrack's figures carry three significant digits, so growth below about 16 KiB is not seen.
printf '%-44s %14s   %s\n' "growth from 10 to 100 cycles" "$(kib "$growth")" "$(verdict "$growth" 16384 "16 KiB (none seen)")"

(( instanceCost <= 1048576 && editorCost <= 12582912 && growth <= 16384 )) || status=1
exit $status
