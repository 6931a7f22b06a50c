#!/usr/bin/env bash
# The engine's speed against the straightforward form, as ratios of median frames per second from
# the same run of vorl_bench (several repetitions of each setting).
#
#   bench/speed.sh [BUILD_DIR] [FILTER] [REPETITIONS]
#     FILTER selects settings, e.g. 'chord:5/depth:100' (default: all 84); REPETITIONS default 5.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
filter="${2:-}"
repetitions="${3:-5}"
bench="$build/bench/vorl_bench"

if [[ ! -x "$bench" ]]; then
    echo "speed.sh: $bench is not built (cmake --build $build --target vorl_bench)" >&2
    exit 1
fi

"$bench" --benchmark_filter="^(straightforward|engine)/.*${filter}" --benchmark_repetitions="$repetitions" \
         --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 2> /dev/null |
awk '
    # Google Benchmark prints rates such as 38.39M/s or 799.8/s.
    function value (text,    n, unit) {
        sub (/\/s$/, "", text); n = text + 0; unit = substr (text, length (text))
        if (unit == "k") n *= 1e3; else if (unit == "M") n *= 1e6; else if (unit == "G") n *= 1e9
        return n
    }
    $1 ~ /_median$/ {
        name = $1; sub (/_median$/, "", name)
        form = name; sub (/\/.*/, "", form)
        setting = name; sub (/^[^\/]*\//, "", setting)
        for (i = 2; i <= NF; ++i) {
            if ($i ~ /^frames\/s=/) frames = value (substr ($i, 10))
            if ($i ~ /^realtime=/) realtime = value (substr ($i, 10))
        }
        if (form == "straightforward") { straight[setting] = frames; straightRt[setting] = realtime; order[++count] = setting }
        else { fast[setting] = frames; fastRt[setting] = realtime }
    }
    END {
        printf "%-40s %16s %16s %8s\n", "setting", "straight (x RT)", "engine (x RT)", "ratio"
        for (i = 1; i <= count; ++i) {
            s = order[i]
            printf "%-40s %16.1f %16.1f %7.2fx\n", s, straightRt[s], fastRt[s], fast[s] / straight[s]
        }
    }'
