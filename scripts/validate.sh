#!/usr/bin/env bash
# Runs the two standard VST 3 checkers on a built bundle and fails unless both are satisfied:
#   Steinberg's validator, extensive suite (-e): every test passes;
#   pluginval at strictness 10, in process, under a virtual X server: every test passes.
# With --allow-wrapper-allocations, pluginval's "Allocations during process" test may fail, but only
# when every allocation and deletion it reports was made inside the framework's VST 3 wrapper
# (JuceVST3Component), never in the plug-in's own code; any other failure still fails. JUCE 7.0.5's
# wrapper copies its channel mapping on every block, which that test sees.
#
# Usage: bash scripts/validate.sh BUNDLE LOG_DIR [--allow-wrapper-allocations]
# The checkers are taken from VORL_TOOLS_DIR (default: ../shared/tools beside the repository).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    echo "usage: bash scripts/validate.sh BUNDLE LOG_DIR [--allow-wrapper-allocations]" >&2
    exit 2
fi

bundle=$1
logs=$2
allow_wrapper=false
[ "${3:-}" = "--allow-wrapper-allocations" ] && allow_wrapper=true

tools=${VORL_TOOLS_DIR:-../shared/tools}
[ -d "$bundle" ] || { echo "validate: no bundle at $bundle" >&2; exit 2; }
[ -f "$tools/vst3-validator" ] && [ -f "$tools/pluginval" ] || { echo "validate: the checkers are not in $tools" >&2; exit 2; }

mkdir -p "$logs"
name=$(basename "$bundle" .vst3)
so="$bundle/Contents/x86_64-linux/$name.so"

# Run the checkers where they are; when a run bit is missing, from a copy in the log folder.
runnable() {
    local tool=$1
    if [ -x "$tools/$tool" ]; then
        echo "$tools/$tool"
    else
        cp "$tools/$tool" "$logs/$tool" && chmod +x "$logs/$tool" && echo "$logs/$tool"
    fi
}
validator=$(runnable vst3-validator)
pluginval=$(runnable pluginval)

status=0

echo "== vst3-validator -e $bundle"
if "$validator" -e "$bundle" > "$logs/vst3-validator.log" 2>&1 \
    && grep -Eq "^Result: [0-9]+ tests passed, 0 tests failed" "$logs/vst3-validator.log"; then
    grep -E "^Result:" "$logs/vst3-validator.log"
else
    grep -E "ERROR|^Result:|\[Failed\]" "$logs/vst3-validator.log" | head -n 20 || tail -n 20 "$logs/vst3-validator.log"
    echo "vst3-validator: FAILED (log: $logs/vst3-validator.log)"
    status=1
fi

echo "== pluginval --strictness-level 10 --validate-in-process $bundle"
set +e
PV_ALLOC_BACKTRACE=1 xvfb-run -a -s '-screen 0 1700x1100x24' "$pluginval" --strictness-level 10 --validate-in-process \
    --timeout-ms 600000 --output-dir "$logs/pluginval" "$bundle" > "$logs/pluginval.log" 2>&1
pv=$?
set -e

# One line per failed test with the test group it belongs to ("GROUP<TAB>line").
failures() {
    awk '/^Starting tests in: /{ group = $0; sub(/^Starting tests in: pluginval \/ /, "", group); sub(/\.\.\.$/, "", group) }
         /^!!! Test [0-9]+ failed/{ print group "\t" $0 }' "$logs/pluginval.log"
}

# The plug-in's frames of every reported allocation or deletion, resolved to function names,
# one backtrace per line ("|"-separated); a backtrace with no frame in the plug-in prints "-".
allocation_frames() {
    awk -v lib="/Contents/x86_64-linux/$name.so(+" '
        /^!!! WARNING: Illegal (allocation|deletion)/ { inside = 1; frames = ""; next }
        inside && /^---- end of allocation backtrace/ { print (frames == "" ? "-" : frames); inside = 0; next }
        inside && index($0, lib) > 0 {
            offset = substr($0, index($0, lib) + length(lib)); sub(/\).*/, "", offset)
            frames = frames (frames == "" ? "" : " ") offset
        }' "$logs/pluginval.log" |
    while read -r offsets; do
        if [ "$offsets" = "-" ]; then
            echo "-"
        else
            # shellcheck disable=SC2086
            addr2line -Cf -e "$so" $offsets | awk 'NR % 2 == 1' | paste -sd'|'
        fi
    done
}

if [ $pv -eq 0 ] && [ "$(tail -n 1 "$logs/pluginval.log")" = "SUCCESS" ]; then
    echo "pluginval: SUCCESS, every test passed ($(grep -c "^Starting tests in: " "$logs/pluginval.log") test groups)"
elif [ $pv -ne 0 ] && $allow_wrapper; then
    summary=$(grep -E "^FAILED!! " "$logs/pluginval.log" | tail -n 1 || true)
    failed=$(failures)
    other=$(printf '%s\n' "$failed" | grep -v "^Allocations during process	" | grep -v '^$' || true)
    stacks=$(allocation_frames)
    outside=$(printf '%s\n' "$stacks" | grep -v '^$' | awk -F'|' '{ for (i = 1; i <= NF; ++i) if ($i !~ /^(void )?juce::JuceVST3Component::/) { print; next } }' || true)
    count=$(printf '%s\n' "$stacks" | grep -vc '^$' || true)
    if [ -z "$failed" ]; then
        tail -n 20 "$logs/pluginval.log"
        echo "pluginval: FAILED without a failed test to account for it (log: $logs/pluginval.log)"
        status=1
    elif [ -n "$other" ]; then
        printf '%s\n' "$other" | head -n 20
        echo "pluginval: FAILED beyond the allocation test (log: $logs/pluginval.log)"
        status=1
    elif [ "$count" -eq 0 ] || [ -n "$outside" ]; then
        printf '%s\n' "$outside" | sort | uniq -c | head -n 10
        echo "pluginval: allocations on the audio thread outside the framework's VST 3 wrapper (log: $logs/pluginval.log)"
        status=1
    else
        echo "$summary"
        echo "pluginval: only \"Allocations during process\" failed; all $count reported allocations and deletions lie in the framework's VST 3 wrapper:"
        printf '%s\n' "$stacks" | sort | uniq -c
    fi
else
    grep -E "^!!! |^FAILED!! |^\*\*\* FAILED" "$logs/pluginval.log" | head -n 20 || tail -n 20 "$logs/pluginval.log"
    echo "pluginval: FAILED (log: $logs/pluginval.log)"
    status=1
fi

exit $status
