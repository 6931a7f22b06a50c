# Sourced by the scripts that run a list of checks and report each (test-windows.sh,
# test-packages.sh). The sourcing script sets `out`, the folder for the logs.

failed=()
passed=0

# check NAME COMMAND [ARG...]: runs the command with its output in $out/check-N.log and prints PASS
# or FAIL (with the log's tail) and the seconds it took. The command runs as a job of its own, so
# `set -e` holds inside it and its first failing step fails the check (in an `if` condition it
# would be switched off).
check() {
    local name=$1 log began=$SECONDS
    shift
    log=$out/check-$((passed + ${#failed[@]} + 1)).log
    ("$@") > "$log" 2>&1 &
    local status=0
    wait $! || status=$?
    if [ $status -eq 0 ]; then
        passed=$((passed + 1))
        echo "PASS  $name ($((SECONDS - began)) s)"
    else
        failed+=("$name")
        echo "FAIL  $name ($((SECONDS - began)) s, exit status $status)"
        sed 's/^/      /' "$log" | tail -n 15
    fi
}

# report_checks SCRIPT: the summary line; fails if any check failed.
report_checks() {
    echo
    echo "$1: ${passed} passed, ${#failed[@]} failed (logs in $out)"
    [ ${#failed[@]} -eq 0 ]
}

# start_xvfb GEOMETRY: starts a virtual X server on the first free display number, waits for it
# to listen and exports DISPLAY; sets xvfb_pid. Fails, with the server's log, when no number is
# free or the server does not come up. Set the EXIT trap that kills "$xvfb_pid" before calling.
start_xvfb() {
    local n display=""
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            display=":$n"
            break
        fi
    done
    if [ -z "$display" ]; then
        echo "no free X display number (:90 to :140)" >&2
        return 1
    fi
    Xvfb "$display" -screen 0 "$1" -nolisten tcp > "$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        kill -0 "$xvfb_pid" 2> /dev/null || break
        sleep 0.1
    done
    if ! kill -0 "$xvfb_pid" 2> /dev/null || [ ! -e "/tmp/.X11-unix/X${display#:}" ]; then
        echo "Xvfb did not start on $display:" >&2
        cat "$out/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=$display
}

# wine_unmanaged_windows: run in a Wine prefix the caller has made (WINEPREFIX set) and whose
# programs show on an X server with no window manager. Wine then makes its windows unmanaged:
# managed, each one closed waits 2 s for a window manager to withdraw it, which none does (10 s for
# each editor snapshot). With no window manager the pictures are the same either way. A prefix
# just made may refuse its first registry writes: a few tries.
wine_unmanaged_windows() {
    local attempt
    for attempt in 1 2 3 4 5 6; do
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f > /dev/null 2>&1 && return 0
        sleep 5
    done
    return 1
}
