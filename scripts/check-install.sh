#!/usr/bin/env bash
# Proves the README's install (scripts/install.sh) as a new user meets it, in a home of its own:
#   - it installs the bundle and the factory bank into ~/.vst3, and a preset of the user's own that
#     has a factory preset's name is kept, not replaced; installing again changes neither;
#   - Debian's Ardour 7 (headless) loads a factory preset of that install from ~/.vst3 without
#     hanging and holds its values (tests/package/ardour-preset.sh --vst3);
#   - in Ardour's own window under openbox, keys go to the knob clicked, typed values land, space
#     reaches Ardour's transport, and the corner grip resizes the editor both ways
#     (tests/package/ardour-gui-keys.sh; skipped where Ardour's window cannot start);
#   - loaded with its editor never opened, that bundle wakes its host at most 20 times a second
#     (bench/idle.sh --max-wakeups);
#   - install.sh --remove takes away what it installed and leaves the user's preset.
# Usage: bash scripts/check-install.sh [WORK_DIR]   (default build/install-check, made anew)
# Needs the build install.sh builds (scripts/build.sh or scripts/test.sh) to be current, or builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/deps.sh package
build=${VORL_BUILD_DIR:-build}
work=${1:-$build/install-check}
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
home=$work/home
presets="$home/.vst3/presets/Vantrel/Vantrel Vorl"
bundle="$home/.vst3/Vantrel Vorl.vst3"
failed=0
# check DESCRIPTION FUNCTION: runs FUNCTION, its output in WORK_DIR/FUNCTION.log.
check() {
    local what=$1 began=$SECONDS
    shift
    if "$@" > "$work/$1.log" 2>&1; then
        echo "ok:     $what ($((SECONDS - began)) s)"
    else
        echo "FAILED: $what ($((SECONDS - began)) s; log: $work/$1.log)"
        tail -n 20 "$work/$1.log" | sed 's/^/    /'
        failed=1
    fi
}

# The user's own "Velo", saved before the install.
mkdir -p "$presets"
printf 'not a factory preset\n' > "$presets/Velo.vstpreset"
cp "$presets/Velo.vstpreset" "$work/users-velo"

installs() {
    HOME=$home bash "$root/scripts/install.sh"
    test -f "$bundle/Contents/x86_64-linux/Vantrel Vorl.so"
    [ "$(find "$presets" -name '*.vstpreset' | wc -l)" -eq "$(find "$root/$build/presets" -name '*.vstpreset' | wc -l)" ]
    cmp "$presets/Velo.vstpreset" "$work/users-velo"
    cmp "$presets/Campana Rota.vstpreset" "$root/$build/presets/Campana Rota.vstpreset"
    # Again, over itself: the same files, the user's still kept.
    HOME=$home bash "$root/scripts/install.sh" | tee "$work/again.txt"
    grep -q "^Kept your own .*/Velo.vstpreset" "$work/again.txt"
    cmp "$presets/Velo.vstpreset" "$work/users-velo"
}
check "install.sh installs the bundle and the factory bank into an empty home, keeping the user's own preset" installs

ardour() {
    bash "$root/tests/package/ardour-preset.sh" --vst3 "$home/.vst3" --work "$work/ardour" "Campana Rota" \
        Fine=0.73 Damping=0.05 Mix=0.45 Stereo=0.833333
}
check "Ardour 7 loads a factory preset from the installed ~/.vst3, without hanging, and holds its values" ardour

# Ardour's own window under openbox, driven by XTEST (tests/package/ardour-gui-keys.sh). Where
# Ardour's window cannot start (77), the check says so and is skipped.
ardour_gui() {
    local status=0
    bash "$root/tests/package/ardour-gui-keys.sh" --vst3 "$home/.vst3" --work "$work/ardour-gui" || status=$?
    if [ "$status" -eq 77 ]; then
        echo "SKIPPED: Ardour's window could not start here"
        return 0
    fi
    return "$status"
}
check "in Ardour 7's window, a click then Up moves that knob, typed values land, space starts the transport, the corner resizes both ways" ardour_gui
if grep -q '^SKIPPED' "$work/ardour_gui.log"; then
    echo "        ($(grep '^SKIPPED' "$work/ardour_gui.log"))"
fi

idle() {
    cmake --build "$root/$build" -j"$(nproc)" --target vorl_idle_host vorl_idle_after_editor
    bash "$root/bench/idle.sh" --max-wakeups 20 "$root/$build" "$bundle" -- 5
}
check "the installed bundle, loaded and never opened, wakes its host at most 20 times a second" idle

removes() {
    HOME=$home bash "$root/scripts/install.sh" --remove
    [ ! -e "$bundle" ]
    [ "$(find "$presets" -type f | wc -l)" -eq 1 ]
    cmp "$presets/Velo.vstpreset" "$work/users-velo"
}
check "install.sh --remove takes away the bundle and the factory bank, and keeps the user's preset" removes

exit $failed
