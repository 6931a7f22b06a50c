#!/usr/bin/env bash
# Loads a preset of the installed Vantrel Vorl in Ardour 7 (Debian's ardour, through its headless
# Lua host ardour7-lua) and reads back the values the preset sets. Ardour loads a preset holding a
# lock that it takes again when the plug-in tells it the parameters changed; a plug-in that tells it
# from inside the load hangs Ardour for good. Here a hang is ended by a timeout and fails the check.
#
# Usage: tests/package/ardour-preset.sh [--vst3 DIR] [--preset FILE | --user-preset 'ID=VALUE...']
#                                       [--work DIR] [--timeout SECONDS] [--once-notified]
#                                       LABEL NAME=VALUE...
#   LABEL            the preset as Ardour lists it: its file's name without .vstpreset, as found
#                    in /usr/share/vst3/presets/Vantrel/Vantrel Vorl/ (the factory presets) or the
#                    user's ~/.vst3/presets/Vantrel/Vantrel Vorl/
#   NAME=VALUE       a parameter as Ardour names it (Feedback) and the value Ardour must hold for it
#                    after the load; this plug-in's values are normalised, 0 to 1, as the last column
#                    of `vorl info` shows them. At least one must differ from the value before the load.
#   --preset FILE    a .vstpreset to load as the user's own: copied into the temporary home's
#                    ~/.vst3/presets/Vantrel/Vantrel Vorl/ first (LABEL is then its file's name)
#   --user-preset 'ID=VALUE...'
#                    the same with a preset written here (tests/package/vstpreset.py) that holds
#                    these parameters, by their IDs and plain values ('damping=45 mix=25'), for the
#                    class ID Ardour's scanner reports
#   --vst3 DIR       checks the plug-in installed for a user instead of the one in /usr/lib/vst3: DIR
#                    is a ~/.vst3 folder as scripts/install.sh or the .tar.gz leave it (the bundle,
#                    and the factory presets in presets/Vantrel/Vantrel Vorl), copied into the
#                    temporary home's ~/.vst3, where Ardour looks for both
#   --once-notified  checks the values only a second after the load, once the plug-in's deferred
#                    notification has reached Ardour, not also just after it: the JUCE 7.0.5
#                    build's wrapper tells Ardour of the values that way alone
#   --work DIR       keeps the temporary home, the session and Ardour's log (ardour.log) in DIR,
#                    which must not exist yet; by default they go to a temporary folder, removed
#   --timeout SECS   how long each of Ardour's two runs (scan, check) may take (default 60; each
#                    takes a few seconds)
# Ardour runs on its dummy audio backend with HOME (and the XDG folders) in the work folder and a
# new session there; it finds the plug-in in /usr/lib/vst3 once Ardour's own VST 3 scanner has
# described it (as Ardour's window does on its first start).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
me=ardour-preset
. "$here/ardour-home.sh"

preset=""
values=""
vst3=""
once_notified=()
work=""
keep=0
limit=60
while [ $# -gt 0 ]; do
    case "$1" in
        --once-notified) once_notified=(once-notified); shift ;;
        --vst3) [ $# -ge 2 ] || { echo "ardour-preset: --vst3 needs a folder" >&2; exit 2; }; vst3=$2; shift 2 ;;
        --preset) [ $# -ge 2 ] || { echo "ardour-preset: --preset needs a file" >&2; exit 2; }; preset=$2; shift 2 ;;
        --user-preset) [ $# -ge 2 ] || { echo "ardour-preset: --user-preset needs values" >&2; exit 2; }; values=$2; shift 2 ;;
        --work) [ $# -ge 2 ] || { echo "ardour-preset: --work needs a folder" >&2; exit 2; }; work=$2; keep=1; shift 2 ;;
        --timeout) [ $# -ge 2 ] || { echo "ardour-preset: --timeout needs seconds" >&2; exit 2; }; limit=$2; shift 2 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) echo "ardour-preset: unknown option '$1' (try --help)" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -ge 2 ] || { echo "usage: ardour-preset.sh [--vst3 DIR] [--preset FILE | --user-preset 'ID=VALUE...'] [--work DIR] [--timeout SECONDS] [--once-notified] LABEL NAME=VALUE..." >&2; exit 2; }
label=$1
shift

bundle="/usr/lib/vst3/Vantrel Vorl.vst3"
[ -z "$vst3" ] || bundle="$vst3/Vantrel Vorl.vst3"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
for needed in /usr/bin/ardour7-lua "$scanner" "$bundle"; do
    [ -e "$needed" ] || { echo "ardour-preset: $needed is missing (apt-get install ardour; install the plug-in)" >&2; exit 1; }
done
[ -z "$preset" ] || [ -f "$preset" ] || { echo "ardour-preset: no preset file $preset" >&2; exit 1; }

if [ -n "$work" ]; then
    [ ! -e "$work" ] || { echo "ardour-preset: $work already exists" >&2; exit 2; }
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
home=$work/home
ardour_home "$home"
if [ -n "$vst3" ]; then
    ardour_take_vst3 "$vst3" || exit 1
    bundle="$home/.vst3/Vantrel Vorl.vst3"
fi
ardour_scan "$bundle" "$limit" "$work/scan.log" || exit 1

user_presets="$home/.vst3/presets/Vantrel/Vantrel Vorl"
if [ -n "$preset" ]; then
    mkdir -p "$user_presets"
    cp "$preset" "$user_presets/$label.vstpreset"
elif [ -n "$values" ]; then
    class_id=$(find "$XDG_CACHE_HOME/ardour7" -name '*.v3i' -exec sed -n 's/.*<VST3Info uid="\([0-9A-Fa-f]*\)".*/\1/p' {} + | head -n 1)
    [ -n "$class_id" ] || { echo "ardour-preset: Ardour's scanner reported no class ID"; exit 1; }
    mkdir -p "$user_presets"
    read -r -a pairs <<< "$values"
    python3 "$here/vstpreset.py" "$user_presets/$label.vstpreset" "$class_id" "${pairs[@]}"
    echo "wrote the user preset '$label' for class $class_id: $values"
fi

# Line-buffered, so that the log shows how far it got should it have to be ended.
status=0
timeout -k 5 "$limit" stdbuf -oL /usr/bin/ardour7-lua "$here/ardour-preset.lua" "$work/session" "$label" "${once_notified[@]}" "$@" \
    > "$work/ardour.log" 2>&1 || status=$?
grep -vE '^(MIDI Clock|MTC) in new MIDI buffer' "$work/ardour.log" || true
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    what="it had not finished"
    if grep -q '^loading preset ' "$work/ardour.log" && ! grep -qx 'loaded' "$work/ardour.log"; then
        what="loading '$label' hangs"
    fi
    where=""
    [ $keep -eq 0 ] || where="; its log: $work/ardour.log"
    echo "ardour-preset: Ardour was ended after $limit s: $what$where"
    exit 1
fi
if [ $status -ne 0 ]; then
    echo "ardour-preset: Ardour's Lua host failed (exit code $status)"
    exit 1
fi
grep -q "^ardour-preset: '.*' loaded and read back" "$work/ardour.log" \
    || { echo "ardour-preset: Ardour ended without finishing the check"; exit 1; }
