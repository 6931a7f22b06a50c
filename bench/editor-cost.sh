#!/usr/bin/env bash
# CPU an open editor costs its host, as % of one core: idle, playing with the LFO at full depth,
# and playing with LFO depth 0, at 860x540, 980x600 and 1600x1000 (bench/EditorCost.cpp says how
# it is measured). Runs under its own virtual X server. Given several bundles, measures each in
# turn in the same run (an older build's bundle beside the current one, say).
#
#   bench/editor-cost.sh [BUILD_DIR] [BUNDLE...] [-- OPTIONS for vorl_editor_cost]
#
# With VORL_DPI set (144 for a desktop at 150 %, 192 for 200 %), the X server says so and the
# editor is measured at that scale.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
shift || true
probe="$build/bench/vorl_editor_cost"

if [[ ! -x "$probe" ]]; then
    echo "editor-cost.sh: $probe is not built (cmake --build $build --target vorl_editor_cost)" >&2
    exit 1
fi

if ! command -v xvfb-run > /dev/null; then
    echo "editor-cost.sh: xvfb-run is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi

bundles=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
    bundles+=("$1")
    shift
done
[[ "${1:-}" == "--" ]] && shift
[[ ${#bundles[@]} -eq 0 ]] && bundles=("$build/VantrelVorl_artefacts/Release/VST3/Vantrel Vorl.vst3")

for bundle in "${bundles[@]}"; do
    if [[ ! -d "$bundle" ]]; then
        echo "editor-cost.sh: no bundle at $bundle" >&2
        exit 1
    fi
    echo "== $bundle"
    if [[ -n "${VORL_DPI:-}" ]]; then
        tests/window/at-dpi.sh "$VORL_DPI" "$probe" --bundle "$bundle" "$@"
    else
        xvfb-run -a -s "-screen 0 1700x1100x24" "$probe" --bundle "$bundle" "$@"
    fi
done
