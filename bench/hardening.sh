#!/usr/bin/env bash
# What the hardening flags (cmake/Hardening.cmake) cost the engine: one build with them and one
# without, side by side in one run. Instructions per stereo frame counted by callgrind
# (repeatable), and wall time of the same runs alternated between the two builds (median ratio).
# SEPTIMA (four combs a channel), LFO depth 100 %, 48 kHz.
#
#   bench/hardening.sh HARDENED_BUILD PLAIN_BUILD [ROUNDS]
# Each build needs vorl_engine_run and vorl_engine_run_baseline, the plain one configured with
# -DVORL_HARDENING=OFF (and -DVORL_BUILD_BENCH=ON for both).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    echo "usage: bench/hardening.sh HARDENED_BUILD PLAIN_BUILD [ROUNDS]" >&2
    exit 2
fi
hardened=$1
plain=$2
rounds=${3:-7}
for build in "$hardened" "$plain"; do
    for program in vorl_engine_run vorl_engine_run_baseline; do
        [[ -x "$build/bench/$program" ]] || { echo "hardening.sh: $build/bench/$program is not built" >&2; exit 1; }
    done
done
grep -q 'VORL_HARDENING:BOOL=ON' "$hardened/CMakeCache.txt" || { echo "hardening.sh: $hardened is not a hardened build" >&2; exit 1; }
grep -q 'VORL_HARDENING:BOOL=OFF' "$plain/CMakeCache.txt" || { echo "hardening.sh: $plain is not configured with -DVORL_HARDENING=OFF" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

per_frame() {
    local build=$1 program=$2 block=$3
    local frames=$(( 48000 / block * block ))
    valgrind --tool=callgrind --toggle-collect='*runBlocks*' --callgrind-out-file="$work/out" \
        "$build/bench/$program" engine 5 100 48000 "$block" "$frames" > /dev/null 2> "$work/log"
    awk -v frames="$frames" '/^(summary|totals):/ { printf "%.0f\n", $2 / frames; exit }' "$work/out"
}

printf '%-28s %12s %12s %8s\n' "instructions per frame" "hardened" "plain" "ratio"
for setting in "vorl_engine_run 512" "vorl_engine_run 64" "vorl_engine_run_baseline 512"; do
    read -r program block <<< "$setting"
    h=$(per_frame "$hardened" "$program" "$block")
    p=$(per_frame "$plain" "$program" "$block")
    label="${program#vorl_engine_run}"; label="engine${label:+ (baseline)}, block $block"
    printf '%-28s %12s %12s %8.3f\n' "$label" "$h" "$p" "$(awk -v a="$h" -v b="$p" 'BEGIN { print a / b }')"
done

# Wall time: 20 s of audio per run, the two builds alternated so both see the same machine.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$1/bench/vorl_engine_run" engine 5 100 48000 512 960000 > /dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
for _ in $(seq "$rounds"); do
    seconds "$hardened" >> "$work/hardened"
    seconds "$plain" >> "$work/plain"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
h=$(median "$work/hardened")
p=$(median "$work/plain")
echo
printf 'wall time, median of %d runs: hardened %.3f s, plain %.3f s, ratio %.3f\n' "$rounds" "$h" "$p" "$(awk -v a="$h" -v b="$p" 'BEGIN { print a / b }')"
