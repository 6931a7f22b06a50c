#!/usr/bin/env bash
# The editor's keyboard in a host's own X window, driven like a person drives it: the plug-in is
# shown by vorl_xlib_host (tests/window/XlibHost.c), which embeds the editor as a Linux DAW does,
# on a virtual X server, with openbox (click to focus, its default configuration) or no window
# manager, and xdotool clicks and types through XTEST, with no --window, as a real mouse and
# keyboard do.
#
#   real-host.sh HOST BUNDLE openbox|none [keys|resize]
#
# keys (the default) checks, one line each, exiting 1 if any fails:
#   - a click on a knob, then Up: that knob's parameter moves, in one gesture, and no other;
#   - a double click on a knob's value box, a value typed and Return: the value lands;
#   - a click on a knob, then space: the host's window gets the key, pressed and released, and no
#     parameter changes (the host's transport is on space);
#   - a key neither uses (x), which the host hands back to the editor as GTK's socket does: it
#     reaches the host's window once, not back and forth for ever;
#   - IPlugView::onKeyDown after a click on a knob: Up moves it and says it was used; space
#     changes nothing and says it was not.
# resize drags the editor's corner grip from 980x600 to 1280x834 and back, and prints the calls
# between host and editor and the sizes the editor ends at (an investigation: it checks nothing).
# VORL_HOST_FOLLOW=exact makes the host shrink its window to each size asked for, where by default
# it only grows it, as a GTK host does.
set -uo pipefail

if [ $# -lt 3 ]; then
    echo "usage: real-host.sh HOST BUNDLE openbox|none [keys|resize]" >&2
    exit 2
fi
host=$1
bundle=$2
manager=$3
mode=${4:-keys}

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "real-host.sh: $tool is not installed (scripts/deps.sh)" >&2; exit 2; }
done
[ "$manager" = none ] || command -v openbox >/dev/null || { echo "real-host.sh: openbox is not installed" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup()
{
    exec 3>&- 2>/dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# --- The X server, the window manager and the host ---
# A display number well above the low ones: the framework, asked for no display, tries :0, so a
# server of ours there would be found by whatever other test of the suite runs at the same time.
# Two of these scripts may start at once: a number another has just taken is tried again.
display=""
for _ in $(seq 20); do
    n=$((200 + RANDOM % 700))
    [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] || continue
    # -displayfd: the server writes its number there once it takes connections.
    : >"$work/display"
    Xvfb ":$n" -displayfd 5 -screen 0 1700x1200x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
    xvfbPid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfbPid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$xvfbPid" 2>/dev/null && [ "$(head -n1 "$work/display")" = "$n" ]; then
        pids+=($xvfbPid)
        display=":$n"
        break
    fi
    kill "$xvfbPid" 2>/dev/null
    wait "$xvfbPid" 2>/dev/null
done
[ -n "$display" ] || { echo "real-host.sh: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=$display

if [ "$manager" = openbox ]; then
    openbox --config-file /etc/xdg/openbox/rc.xml >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" \
        || { echo "real-host.sh: openbox did not start on $DISPLAY:"; cat "$work/openbox.log"; exit 1; }
fi

mkfifo "$work/commands"
exec 3<>"$work/commands"
"$host" "$bundle" --lifetime 300 --follow "${VORL_HOST_FOLLOW:-grow}" <"$work/commands" >"$work/log" 2>"$work/stderr" 3>&- &
hostPid=$!
pids+=($hostPid)

log="$work/log"
# Waits up to SECONDS (default 10) for a line of the host's matching REGEX after line AFTER.
waitFor()
{
    local regex=$1 seconds=${2:-10} after=${3:-0}
    for _ in $(seq $((seconds * 20))); do
        tail -n +$((after + 1)) "$log" | grep -qE "$regex" && return 0
        kill -0 "$hostPid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
lines() { wc -l <"$log"; }
token=0
# Lets what was done settle: the editor's own timers and the host's loop both run once more.
settle()
{
    sleep "${1:-0.35}"
    token=$((token + 1))
    echo "echo t$token" >&3
    waitFor "^echo t$token\$" 10 || { echo "FAIL the host stopped answering"; tail -n 20 "$log"; exit 1; }
}

if ! waitFor '^ready ' 30; then
    echo "FAIL the host did not show the editor"
    cat "$work/stderr" "$log" | tail -n 20
    exit 1
fi
settle 1

# The host window's place on the screen and the editor's size.
child=$(grep -m1 '^ready ' "$log" | sed -E 's/.* child=(0x[0-9a-f]+).*/\1/')
origin()
{
    local info
    info=$(xwininfo -id "$child")
    originX=$(sed -nE 's/ *Absolute upper-left X: *([0-9-]+)/\1/p' <<<"$info")
    originY=$(sed -nE 's/ *Absolute upper-left Y: *([0-9-]+)/\1/p' <<<"$info")
}
editorSize()
{
    local mark
    mark=$(lines)
    echo size >&3
    waitFor '^size ' 10 "$mark" || { echo "FAIL no size from the host"; exit 1; }
    read -r editorWidth editorHeight < <(tail -n +$((mark + 1)) "$log" | grep -m1 '^size ' | sed -E 's/^size view=([0-9]+)x([0-9]+).*/\1 \2/')
}

# Every parameter's value and text, as the controller tells them: sets value[TITLE] and text[TITLE].
declare -A value text ids
readParameters()
{
    local mark line title
    local pattern='^param index=[0-9]+ id=([0-9]+) title="([^"]*)" value=([0-9.]+) text="([^"]*)"$'
    mark=$(lines)
    echo params >&3
    waitFor '^params end' 10 "$mark" || { echo "FAIL no parameters from the host"; exit 1; }
    # Matched in the shell itself: a program started per field would cost seconds a run.
    while IFS= read -r line; do
        [[ $line =~ $pattern ]] || continue
        title=${BASH_REMATCH[2]}
        ids[$title]=${BASH_REMATCH[1]}
        value[$title]=${BASH_REMATCH[3]}
        text[$title]=${BASH_REMATCH[4]}
    done < <(tail -n +$((mark + 1)) "$log" | sed -n '/^param /p;/^params end/q')
}

# The knobs left to right (ui/PluginEditor.cpp) and where they are for the editor's size, from the
# editor's layout (layoutFor and layoutKnob): sets knobX, knobY (the dial) and boxY (its value box).
knobs=("Note" "Fine" "Feedback" "Damping" "LFO Rate" "LFO Depth" "Stereo" "Mix" "Output")
knobPlace()
{
    local k=$1
    local stripX=$((22 + 10 + 130 + 8)) stripWidth=$((editorWidth - 44 - 98 - 20 - 138))
    local cellWidth=$((stripWidth / 9)) controlsY=$((editorHeight - 18 - 8 - 160))
    local cellX=$((stripX + k * cellWidth)) cellY=$((controlsY + 10 + 16)) cellHeight=$((160 - 20 - 16))
    local dial=$((cellHeight - 18 < cellWidth ? cellHeight - 18 : cellWidth))
    dial=$((dial > 36 ? dial : 36))
    local box=$((dial > 56 ? dial : 56))
    local sliderX=$((cellX + (cellWidth - box) / 2)) sliderY=$((cellY + (cellHeight - dial - 18) / 2))
    knobX=$((originX + sliderX + box / 2))
    knobY=$((originY + sliderY + dial / 2))
    boxY=$((originY + sliderY + dial + 10))
}

failures=0
report()
{
    local ok=$1
    shift
    if [ "$ok" = 0 ]; then
        echo "PASS $*"
    else
        echo "FAIL $*"
        failures=$((failures + 1))
    fi
}

# The host's edit lines after line MARK.
editsSince() { tail -n +$(($1 + 1)) "$log" | grep '^edit ' || true; }
# The titles whose value differs between the saved `before` and the current `value`.
declare -A before
saveValues()
{
    before=()
    for t in "${!value[@]}"; do before[$t]=${value[$t]}; done
}
changedTitles()
{
    local t changed=()
    for t in "${!value[@]}"; do
        [ "${before[$t]}" = "${value[$t]}" ] || changed+=("$t")
    done
    echo "${changed[*]:-}"
}

# A click on a knob is a drag that moves nothing: the host hears it begin and end. Waiting for its
# end keeps it out of whatever is counted next, on a machine slow enough to deliver the release late.
clickKnob()
{
    knobPlace "$1"
    local mark
    mark=$(lines)
    xdotool mousemove "$knobX" "$knobY" click 1
    waitFor '^edit end ' 5 "$mark" || true
    settle
}

keysChecks()
{
    origin
    editorSize
    readParameters
    local seed=${VORL_SEED:-$RANDOM}
    RANDOM=$seed
    echo "editor ${editorWidth}x${editorHeight} at $originX,$originY under ${manager/none/no window manager}; random knobs from seed $seed"

    # Click a knob, press Up: only that knob moves, in one gesture.
    for round in $(seq 10); do
        local k=$((RANDOM % 9)) name
        name=${knobs[k]}
        clickKnob "$k"
        readParameters
        saveValues
        local mark
        mark=$(lines)
        xdotool key Up
        # The key's gesture ends a moment after its release; on a busy machine, later still.
        waitFor "^edit end id=${ids[$name]} " 10 "$mark" || true
        settle
        readParameters
        local edits changed begins ends others
        edits=$(editsSince "$mark")
        changed=$(changedTitles)
        begins=$(grep -c "^edit begin id=${ids[$name]} " <<<"$edits")
        ends=$(grep -c "^edit end id=${ids[$name]} " <<<"$edits")
        others=$(grep -v " id=${ids[$name]} " <<<"$edits" | sed -E 's/.*title="([^"]*)".*/\1/' | sort -u | paste -sd, -)
        [ "$changed" = "$name" ] && [ "$begins" = 1 ] && [ "$ends" = 1 ] && [ -z "$others" ]
        report $? "click $round/10 on $name, then Up: changed [${changed}] (${before[$name]} -> ${value[$name]}), $begins begin/$ends end, edits of others [${others}]"
    done

    # Double-click a value box, type, Return: the value lands.
    local notes=(E2 G3 C4 A2 D5) others=("Damping 40" "LFO Depth 25" "Mix 75" "Stereo 120" "Feedback -40")
    for round in 0 1 2 3 4; do
        local entry title typed k
        for entry in "Note ${notes[round]}" "${others[round]}"; do
            title=${entry% *}
            typed=${entry##* }
            for k in "${!knobs[@]}"; do [ "${knobs[k]}" = "$title" ] && break; done
            knobPlace "$k"
            readParameters
            saveValues
            local mark
            mark=$(lines)
            xdotool mousemove "$knobX" "$boxY" click --repeat 2 --delay 120 1
            settle 0.5
            xdotool type --delay 40 -- "$typed"
            xdotool key Return
            # A typed value reaches the host as one gesture; on a busy machine, late.
            waitFor "^edit end id=${ids[$title]} " 10 "$mark" || true
            settle
            readParameters
            local changed
            changed=$(changedTitles)
            [ "${text[$title]}" = "$typed" ] && [ "$changed" = "$title" ]
            report $? "value box of $title, typed $typed + Return: shows \"${text[$title]}\", changed [${changed}]"
        done
    done

    # Click a knob, press space: the host gets the key, no parameter changes.
    clickKnob 7
    readParameters
    saveValues
    local mark
    mark=$(lines)
    xdotool key space
    settle 0.5
    readParameters
    local keys changed edits
    keys=$(tail -n +$((mark + 1)) "$log" | grep '^key .* keysym=space ' || true)
    edits=$(editsSince "$mark")
    changed=$(changedTitles)
    grep -qE '^key (top|child) press keysym=space ' <<<"$keys" && grep -qE '^key (top|child) release keysym=space ' <<<"$keys" \
        && [ -z "$changed" ] && [ -z "$edits" ]
    report $? "click on Mix, then space: the host's windows got [$(sed -E 's/^key ([a-z]+) ([a-z]+) keysym=space send_event=([01]).*/\1 \2 sent=\3/' <<<"$keys" | paste -sd, -)], changed [${changed}], $(grep -c . <<<"$edits") edits"

    # A key neither uses: the editor passes it on, the host hands it back (as GTK's socket does),
    # and there it stops. Passed back and forth, it would reach the host's window again and again.
    clickKnob 3
    readParameters
    saveValues
    mark=$(lines)
    xdotool key x
    settle 1
    readParameters
    local presses
    presses=$(tail -n +$((mark + 1)) "$log" | grep -c '^key child press keysym=x ' || true)
    edits=$(editsSince "$mark")
    changed=$(changedTitles)
    [ "$presses" -eq 1 ] && [ -z "$changed" ] && [ -z "$edits" ]
    report $? "click on a knob, then x, which neither uses: it reached the host's window ${presses} time(s), changed [${changed}]"

    # The host's own key calls, after a click on a knob.
    clickKnob 1
    readParameters
    saveValues
    mark=$(lines)
    echo "keydown 0 12 0" >&3
    echo "keyup 0 12 0" >&3
    settle
    readParameters
    local down up
    down=$(tail -n +$((mark + 1)) "$log" | grep -m1 '^keydown ' | sed -E 's/.*result=(-?[0-9]+).*/\1/')
    up=$(tail -n +$((mark + 1)) "$log" | grep -m1 '^keyup ' | sed -E 's/.*result=(-?[0-9]+).*/\1/')
    edits=$(editsSince "$mark")
    changed=$(changedTitles)
    [ "$down" = 0 ] && [ "$changed" = Fine ] && [ "$(grep -c "^edit begin id=${ids[Fine]} " <<<"$edits")" = 1 ]
    report $? "click on Fine, then onKeyDown(Up): result ${down} (0 is kResultTrue), onKeyUp ${up}, changed [${changed}]"

    saveValues
    mark=$(lines)
    echo "keydown 32 7 0" >&3
    echo "keyup 32 7 0" >&3
    settle
    readParameters
    down=$(tail -n +$((mark + 1)) "$log" | grep -m1 '^keydown ' | sed -E 's/.*result=(-?[0-9]+).*/\1/')
    up=$(tail -n +$((mark + 1)) "$log" | grep -m1 '^keyup ' | sed -E 's/.*result=(-?[0-9]+).*/\1/')
    edits=$(editsSince "$mark")
    changed=$(changedTitles)
    [ "$down" = 1 ] && [ -z "$changed" ] && [ -z "$edits" ]
    report $? "then onKeyDown(space): result ${down} (1 is kResultFalse), onKeyUp ${up}, changed [${changed}]"
}

# Drags the corner grip by DX DY in steps, as a hand does.
dragGrip()
{
    local dx=$1 dy=$2 steps=12 s
    origin
    editorSize
    local gripX=$((originX + editorWidth - 5)) gripY=$((originY + editorHeight - 5))
    xdotool mousemove "$gripX" "$gripY"
    sleep 0.3
    xdotool mousedown 1
    for s in $(seq $steps); do
        xdotool mousemove "$((gripX + dx * s / steps))" "$((gripY + dy * s / steps))"
        sleep 0.05
    done
    xdotool mouseup 1
    settle 1
}
# The host's calls and callbacks since line MARK, runs of the same line counted.
callsSince()
{
    tail -n +$(($1 + 1)) "$log" | grep -E '^(call|frame|top configured)' | uniq -c | sed -E 's/^ *([0-9]+) (.*)/    \2  (x\1)/;s/  \(x1\)$//'
}

resizeInvestigation()
{
    editorSize
    echo "editor ${editorWidth}x${editorHeight} under ${manager/none/no window manager}; calls at opening:"
    callsSince 0
    local mark
    mark=$(lines)
    dragGrip 300 234
    echo "grow by the grip (+300,+234):"
    callsSince "$mark"
    editorSize
    grep '^size ' "$log" | tail -n1 | sed 's/^/  now: /'
    mark=$(lines)
    dragGrip -300 -234
    echo "shrink by the grip (-300,-234):"
    callsSince "$mark"
    editorSize
    grep '^size ' "$log" | tail -n1 | sed 's/^/  now: /'
    local sizes
    sizes=$(grep '^size ' "$log" | tail -n1)
    echo "result: the editor says ${editorWidth}x${editorHeight}; the host's embedding window is $(sed -E 's/.* child=([0-9x]+).*/\1/' <<<"$sizes"), its top-level $(sed -E 's/.* top=([0-9x]+).*/\1/' <<<"$sizes")"
}

case "$mode" in
    keys) keysChecks ;;
    resize) resizeInvestigation ;;
    *) echo "real-host.sh: unknown mode $mode" >&2; exit 2 ;;
esac

echo quit >&3
exec 3>&-
for _ in $(seq 100); do
    kill -0 "$hostPid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$hostPid" 2>/dev/null; then
    report 1 "the host closed the editor and quit within 10 s"
else
    wait "$hostPid"
    status=$?
    grep -q '^closed$' "$log"
    report $((status != 0 || $? != 0)) "the host closed the editor and quit (exit status $status)"
fi

if [ "$mode" = keys ]; then
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
fi
[ "$failures" = 0 ]
