#!/usr/bin/env bash
# Checks Vantrel Vorl's editor in the window of Debian's Ardour 7 as a user meets it: a click-to-focus
# window manager (openbox) on a virtual screen (Xvfb), the mouse and keys sent as a keyboard and
# mouse send them (XTEST, xdotool without --window), and what Ardour made of them read through its
# OSC surface. One line per check:
#   - a knob clicked, then Up: that knob's parameter goes up and no other moves (four knobs in a row);
#   - a value box double-clicked, a value typed, Return: Ardour holds that value (E2 into Note, 25
#     into Mix);
#   - a knob clicked, then space: Ardour's transport starts (space is Ardour's, not the editor's);
#   - then neither Ardour nor the window manager keeps busy (a key going round between the editor
#     and Ardour's window for good);
#   - the corner grip dragged out to 1280x800, then in past the editor's minimum (860x540), where it
#     must stop; then the window resized by the window manager, reported only (a host may leave
#     resizing to the grip). Each line gives the editor's and the window's sizes and the minimum
#     size the window asks the window manager for;
#   - Ardour started again on the session saved with the editor grown: the editor reopens at that
#     size and the grip still shrinks it to the minimum.
# Exits 0 when every check passes, 1 on a failure, 77 when Ardour's window cannot be had here (no
# Ardour, no X server, the audio engine does not start).
#
# Usage: tests/package/ardour-gui-keys.sh [--vst3 DIR] [--work DIR] [--timeout SECONDS]
#   --vst3 DIR       checks the plug-in installed for a user instead of the one in /usr/lib/vst3: DIR
#                    is a ~/.vst3 folder holding 'Vantrel Vorl.vst3', copied into the temporary
#                    home's ~/.vst3
#   --work DIR       keeps the temporary home, the session and the logs (ardour.log, xvfb.log,
#                    openbox.log) in DIR, which must not exist yet; by default they go to a
#                    temporary folder, removed
#   --timeout SECS   how long each wait may take: the scan, the session's making, Ardour's window,
#                    each answer (default 60)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
me=ardour-gui-keys
. "$here/ardour-home.sh"

vst3=""
work=""
keep=0
limit=60
while [ $# -gt 0 ]; do
    case "$1" in
        --vst3) [ $# -ge 2 ] || { echo "$me: --vst3 needs a folder" >&2; exit 2; }; vst3=$2; shift 2 ;;
        --work) [ $# -ge 2 ] || { echo "$me: --work needs a folder" >&2; exit 2; }; work=$2; keep=1; shift 2 ;;
        --timeout) [ $# -ge 2 ] || { echo "$me: --timeout needs seconds" >&2; exit 2; }; limit=$2; shift 2 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "$me: unknown argument '$1' (try --help)" >&2; exit 2 ;;
    esac
done

skip() { echo "$me: skipped: $*"; exit 77; }
# Debian starts Ardour's window through /usr/bin/ardour (a script setting its library path);
# ardour7 where a build names it so.
ardour=$(command -v ardour7 || command -v ardour || true)
[ -n "$ardour" ] || skip "no ardour7 (apt-get install ardour)"
for needed in ardour7-lua Xvfb openbox xdotool xwininfo xprop python3; do
    command -v "$needed" > /dev/null || skip "no $needed (scripts/deps.sh package)"
done
bundle="/usr/lib/vst3/Vantrel Vorl.vst3"
[ -z "$vst3" ] || bundle="$vst3/Vantrel Vorl.vst3"
[ -e "$bundle" ] || { echo "$me: $bundle is missing (install the plug-in)" >&2; exit 1; }

if [ -n "$work" ]; then
    [ ! -e "$work" ] || { echo "$me: $work already exists" >&2; exit 2; }
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
else
    work=$(mktemp -d)
fi

# Everything started here is ended on the way out, each by its own process ID (Ardour's window
# and the X server's with their process groups).
pids=()
ardour_pid=""
alive()   # PID: running, and not a child that has ended and waits to be reaped
{
    local state
    state=$(ps -o stat= -p "$1" 2> /dev/null) && [ "${state#Z}" = "$state" ]
}
stop_ardour()
{
    [ -n "$ardour_pid" ] || return 0
    kill -TERM -- "-$ardour_pid" 2> /dev/null || true
    for _ in $(seq 40); do alive "$ardour_pid" || break; sleep 0.25; done
    kill -KILL -- "-$ardour_pid" 2> /dev/null || true
    wait "$ardour_pid" 2> /dev/null || true
    ardour_pid=""
}

finish()
{
    local status=$?
    stop_ardour
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
        kill -TERM -- "-${pids[i]}" 2> /dev/null || kill -TERM "${pids[i]}" 2> /dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 10); do alive "$pid" || break; sleep 0.3; done
        kill -KILL -- "-$pid" 2> /dev/null || kill -KILL "$pid" 2> /dev/null || true
    done
    [ $keep -eq 1 ] || rm -rf "$work"
    exit $status
}
trap finish EXIT
trap 'exit 130' INT TERM

ardour_home "$work/home"
if [ -n "$vst3" ]; then
    ardour_take_vst3 "$vst3" || exit 1
    bundle="$HOME/.vst3/Vantrel Vorl.vst3"
fi
ardour_scan "$bundle" "$limit" "$work/scan.log" || exit 1

# A free UDP port for Ardour's OSC surface.
osc_port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ardour_gui_config "$osc_port"

# The session, made headless; Ardour's window opens the plug-in's window when it loads it.
if ! timeout -k 5 "$limit" ardour7-lua "$here/ardour-gui-session.lua" "$work/session" keys > "$work/session.log" 2>&1; then
    grep -vE '^(MIDI Clock|MTC) in new MIDI buffer' "$work/session.log" || true
    echo "$me: Ardour's Lua host could not make the session"
    exit 1
fi
read -r route processor < <(sed -n 's/^plug-in \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/session.log")
[ -n "${processor:-}" ] || { echo "$me: the Lua host named no plug-in"; exit 1; }
session_file=$work/session/keys.ardour
python3 "$here/ardour-gui-keys.py" prepare "$session_file" "$route" "$processor"

# The X server picks a free display and writes its number once it takes connections.
exec 3> "$work/display"
setsid Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq $((limit * 4))); do
    [ ! -s "$work/display" ] || break
    kill -0 "${pids[0]}" 2> /dev/null || break
    sleep 0.25
done
[ -s "$work/display" ] || skip "Xvfb did not start ($(tail -n 1 "$work/xvfb.log"))"
export DISPLAY=:$(head -n 1 "$work/display")

setsid openbox --config-file /etc/xdg/openbox/rc.xml > "$work/openbox.log" 2>&1 &
wm_pid=$!
pids+=($wm_pid)
timeout "$limit" sh -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; do sleep 0.2; done' \
    || skip "openbox did not start"

# Ardour's window, and the plug-in's in it. Without them, the engine or the window may have failed
# to start here, which says nothing of the plug-in, unless Ardour died of a signal.
start_ardour()   # LOG
{
    setsid stdbuf -oL "$ardour" "$session_file" > "$1" 2>&1 &
    ardour_pid=$!
    local waited=0 status
    until xdotool search --name '^Vorl: Vantrel Vorl ' > /dev/null 2>&1; do
        if ! kill -0 "$ardour_pid" 2> /dev/null; then
            status=0
            wait "$ardour_pid" || status=$?
            ardour_pid=""
            tail -n 20 "$1"
            if [ $status -gt 128 ]; then
                echo "$me: Ardour died of signal $((status - 128)) while loading the session"
                exit 1
            fi
            skip "Ardour's window ended before the plug-in's opened (exit code $status; the log's end is above)"
        fi
        if [ $waited -ge $((limit * 4)) ]; then
            tail -n 20 "$1"
            if ! xdotool search --name 'Ardour' > /dev/null 2>&1 || grep -qiE 'engine.*(fail|could not)|could not start' "$1"; then
                skip "Ardour's window did not start within $limit s (the log's end is above)"
            fi
            echo "$me: Ardour is up, but the plug-in's window did not open within $limit s"
            exit 1
        fi
        sleep 0.25
        waited=$((waited + 1))
    done
}
run_checks()   # check|reopen
{
    local status=0
    ARDOUR_PID=$ardour_pid WM_PID=$wm_pid timeout -k 5 $((limit * 10)) python3 "$here/ardour-gui-keys.py" "$1" "$session_file" "$processor" "$osc_port" "$limit" || status=$?
    [ $status -ne 124 ] || echo "$me: the checks did not finish within $((limit * 10)) s"
    return $status
}

failed=0
start_ardour "$work/ardour.log"
run_checks check || failed=1
# Started anew on the session saved with the editor grown: the editor reopens at that size, and
# must still shrink.
stop_ardour
echo "Ardour started again"
start_ardour "$work/ardour-again.log"
run_checks reopen || failed=1
stop_ardour
[ $keep -eq 0 ] || echo "$me: the logs and the session are in $work"
exit $failed
