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
#   bench/idle.sh [BUILD_DIR] [BUNDLE...] [-- SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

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

for bundle in "${bundles[@]}"; do
    module="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
    echo "== $bundle"
    echo "never opened:  $("$host" "$module" "$seconds")"
    echo "after closing: $(xvfb-run -a -s "-screen 0 1700x1100x24" "$after" "$bundle" "$seconds")"
done
