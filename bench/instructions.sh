#!/usr/bin/env bash
# Instructions per stereo frame of the comb bank, counted by callgrind (repeatable where wall time
# on a shared machine is not): the straightforward form, the engine as shipped (its AVX2 copy where
# the processor has AVX2; valgrind's virtual processor does) and the engine's baseline copy.
# SEPTIMA (four combs a channel), LFO depth 100 %, stereo 90 degrees, feedback 85 %, one second
# of noise.
#
#   bench/instructions.sh [BUILD_DIR]      (default: build, configured with -DVORL_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"

for program in vorl_engine_run vorl_engine_run_baseline; do
    if [[ ! -x "$build/bench/$program" ]]; then
        echo "instructions.sh: $build/bench/$program is not built (cmake --build $build --target $program)" >&2
        exit 1
    fi
done

if ! command -v valgrind > /dev/null; then
    echo "instructions.sh: valgrind is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Instructions executed inside the block loop only (not start-up or making the noise), per frame.
per_frame() {
    local program="$1" form="$2" rate="$3" block="$4"
    local frames=$(( rate / block * block ))
    valgrind --tool=callgrind --toggle-collect='*runBlocks*' --callgrind-out-file="$work/out" \
        "$build/bench/$program" "$form" 5 100 "$rate" "$block" "$frames" > /dev/null 2> "$work/log"
    awk -v frames="$frames" '/^(summary|totals):/ { printf "%.0f\n", $2 / frames; exit }' "$work/out"
}

printf '%-22s %-20s %18s %12s\n' "rate, block" "form" "instructions/frame" "vs straight"
for setting in "48000 512" "48000 64" "96000 512"; do
    read -r rate block <<< "$setting"
    straight=$(per_frame vorl_engine_run straightforward "$rate" "$block")
    shipped=$(per_frame vorl_engine_run engine "$rate" "$block")
    baseline=$(per_frame vorl_engine_run_baseline engine "$rate" "$block")
    label="$rate Hz, $block"
    printf '%-22s %-20s %18s\n' "$label" "straightforward" "$straight"
    printf '%-22s %-20s %18s %11.2fx\n' "" "engine (AVX2 copy)" "$shipped" "$(awk -v a="$straight" -v b="$shipped" 'BEGIN { print a / b }')"
    printf '%-22s %-20s %18s %11.2fx\n' "" "engine (baseline)" "$baseline" "$(awk -v a="$straight" -v b="$baseline" 'BEGIN { print a / b }')"
done
