#!/usr/bin/env bash
# What a loaded plug-in costs its host while its editor is closed, as % of one core and context
# switches per second of the whole host process, over SECONDS (default 10) with nothing asked of it:
#   never opened   a host in plain C that needs only the C library (bench/IdleHost.c) loads the
#                  module, makes and initialises its processor and controller and sleeps; it then
#                  measures how long a message the plug-in posts to its own message thread takes
#                  from posting to handling (setComponentState, then the host's restartComponent)
#   after closing  a JUCE host (bench/IdleAfterEditor.cpp, under its own virtual X server) opens
#                  the editor, which takes the host's run loop, closes it, then sleeps
# Given several bundles (an older build's beside the current one, say), measures each in turn in
# the same run.
#
#   bench/idle.sh [--max-wakeups N] [BUILD_DIR] [BUNDLE...] [-- SECONDS]
#
# With --max-wakeups N it also fails when a bundle, never opened, wakes its host more than N times
# a second (the host process's voluntary context switches: a thread that woke blocking again;
# preemptions by other programs are not the plug-in's doing). CI holds the release's bundle to 20.
set -euo pipefail
cd "$(dirname "$0")/.."

max_wakeups=""
if [[ "${1:-}" == "--max-wakeups" ]]; then
    [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "idle.sh: --max-wakeups needs a whole number" >&2; exit 2; }
    max_wakeups=$2
    shift 2
fi
build="${1:-build}"
shift || true
host="$build/bench/vorl_idle_host"
after="$build/bench/vorl_idle_after_editor"
for program in "$host" "$after"; do
    if [[ ! -x "$program" ]]; then
        echo "idle.sh: $program is not built (cmake --build $build --target vorl_idle_host vorl_idle_after_editor)" >&2
        exit 1
    fi
done
if ! command -v xvfb-run > /dev/null; then
    echo "idle.sh: xvfb-run is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi

bundles=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
    bundles+=("$1")
    shift
done
[[ "${1:-}" == "--" ]] && shift
seconds=${1:-10}
[[ ${#bundles[@]} -eq 0 ]] && bundles=("$build/VantrelVorl_artefacts/Release/VST3/Vantrel Vorl.vst3")

for bundle in "${bundles[@]}"; do
    module="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
    if [[ ! -f "$module" ]]; then
        echo "idle.sh: no Linux module in $bundle" >&2
        exit 1
    fi
done

status=0
for bundle in "${bundles[@]}"; do
    module="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
    echo "== $bundle"
    never=$("$host" "$module" "$seconds")
    echo "never opened:  $never"
    if [[ -n "$max_wakeups" ]]; then
        rate=$(sed -n 's/.*wakeups_per_second=\([0-9.]*\).*/\1/p' <<< "$never")
        [[ -n "$rate" ]] || { echo "idle.sh: vorl_idle_host reported no wakeups_per_second" >&2; exit 1; }
        if awk -v rate="$rate" -v max="$max_wakeups" 'BEGIN { exit !(rate > max) }'; then
            echo "idle.sh: $bundle wakes its host $rate times a second with nothing to do, more than $max_wakeups" >&2
            status=1
        fi
    fi
    echo "after closing: $(xvfb-run -a -s "-screen 0 1700x1100x24" "$after" "$bundle" "$seconds")"
done
exit $status
