#!/usr/bin/env bash
# Proves the Windows build under Wine, against the Linux build of the same source:
#   - the module: a single file "Vantrel Vorl.vst3" exporting exactly GetPluginFactory, InitDll and
#     ExitDll, needing only Windows' own DLLs, with its version resource;
#   - `vorl.exe info` prints what `vorl info` prints (paths and line endings aside);
#   - a table of renders is bit-identical to the Linux bundle's renders of the same input;
#   - the host-level tests, built for Windows, pass;
#   - Steinberg's validator (-e) and pluginval (strictness 10) pass on the module;
#   - the editor's snapshots at 860x540, 980x600 and 1600x1000 show what the Linux snapshots show;
#   - so do its snapshots on a desktop scaled to 150 % (860x540, 980x600, 1600x1000) and 200 %
#     (980x600, 1600x1000), against Linux snapshots on an X server at the same scale, and the
#     comparison rejects an editor left at 100 % and texts drawn at their unscaled size.
# Every check runs; the script fails if any failed. Needs the Linux build (scripts/test.sh, tree
# build/ or VORL_BUILD_DIR) and the Windows build (scripts/build-windows.sh, tree build-windows/ or
# VORL_WINDOWS_BUILD_DIR); the checkers come from ../shared/tools (or VORL_TOOLS_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh windows

linux=$(cd "${VORL_BUILD_DIR:-build}" && pwd)
windows=$(cd "${VORL_WINDOWS_BUILD_DIR:-build-windows}" && pwd)
tools=$(cd "${VORL_TOOLS_DIR:-../shared/tools}" && pwd)

linux_vorl=$linux/tools/vorl/vorl
editor_texts=$linux/tests/vorl_editor_texts
linux_bundle="$linux/VantrelVorl_artefacts/Release/VST3/Vantrel Vorl.vst3"
module="$windows/VST3/Vantrel Vorl.vst3"
bundle_folder="$windows/VantrelVorl_artefacts/Release/VST3/Vantrel Vorl.vst3"
vorl_exe=$windows/tools/vorl/vorl.exe
for needed in "$linux_vorl" "$editor_texts" "$linux_bundle" "$module" "$bundle_folder" "$vorl_exe" "$windows/tests/vorl_host_tests.exe" \
              "$tools/vst3-validator.exe" "$tools/pluginval.exe"; do
    if [ ! -e "$needed" ]; then
        echo "test-windows: missing $needed (build with scripts/test.sh and scripts/build-windows.sh)" >&2
        exit 1
    fi
done

out=$windows/test-windows
rm -rf "$out"
mkdir -p "$out"

# One virtual X server for the whole run. Wine's desktop process is started by the first Windows
# program and stays with the Wine server, bound to the X display it started on; every program of
# the run must see that same display, or windows are clipped to a default 1024x768 desktop. The
# screen holds the largest editor at 200 % (3200x2000).
source "$root/scripts/check-lib.sh"
xvfb_pid=""
trap 'desktop_dpi 96 || true; wineserver -k 2> /dev/null || true; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null || true' EXIT
start_xvfb 3400x2200x24

# Wine: a prefix of the build's own, no prompts for the .NET and HTML engines nobody here uses,
# and one server kept running for the whole script (each program starts faster).
export WINEPREFIX=$windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2> /dev/null || true
wineserver -p 2> /dev/null || true
# The desktop's scale as Windows programs see it, in dots per inch (96 is 100 %, 144 is 150 %).
# Wine reads the user's LogPixels (HKCU\Control Panel\Desktop, ahead of the machine's font
# setting) as each program starts: a change needs no new Wine server, and every API answers it
# (GetDeviceCaps' LOGPIXELSX, GetDpiForSystem, GetDpiForMonitor). The run starts and ends at 96,
# whatever an interrupted run left in the prefix.
desktop_dpi() { wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null 2>&1; }
wine cmd /c exit 0 > /dev/null 2>&1 || true   # creates the prefix on first use
# A prefix just made may not take a registry write at once (its first start is still finishing).
for attempt in 1 2 3 4 5 6; do
    desktop_dpi 96 && break
    [ "$attempt" -lt 6 ] || { echo "test-windows: Wine would not set the desktop's scale in $WINEPREFIX" >&2; exit 1; }
    sleep 5
done
wine_unmanaged_windows || { echo "test-windows: Wine would not take the X driver's settings in $WINEPREFIX" >&2; exit 1; }
winpath() { winepath -w "$1" 2> /dev/null; }
checks="$root/tests/windows/checks.py"

# --- the module --------------------------------------------------------------------------------
exports() {
    x86_64-w64-mingw32-objdump -p "$module" | awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && NF == 0 { exit } on { print $NF }' | sort | tr '\n' ' '
    echo
}
check_exports() {
    local got
    got=$(exports)
    echo "exports: $got"
    [ "$got" = "ExitDll GetPluginFactory InitDll " ]
}
check_imports() {
    local dlls foreign
    dlls=$(x86_64-w64-mingw32-objdump -p "$module" | awk '/DLL Name:/ { print $3 }')
    echo "imports:" $dlls
    # Windows' own libraries only: no C++ runtime, GCC runtime or threads library beside the module.
    foreign=$(echo "$dlls" | grep -iE 'libstdc|libgcc|winpthread|libpng|libjpeg|zlib|expat' || true)
    [ -z "$foreign" ]
}
# The version the Windows build was configured with (the project's, written once in CMakeLists.txt).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
check_version() {
    local got
    got=$(python3 "$checks" version-resource "$module")
    echo "$got"
    [ -n "$version" ]
    [ "$got" = "$(printf 'CompanyName=Vantrel\nFileDescription=Vantrel Vorl\nFileVersion=%s\nProductName=Vantrel Vorl\nProductVersion=%s' "$version" "$version")" ]
}
check "module: a single file exporting GetPluginFactory, InitDll and ExitDll only" check_exports
check "module: needs Windows' own DLLs only" check_imports
check "module: version resource Vantrel / Vantrel Vorl / $version" check_version

# --- info --------------------------------------------------------------------------------------
check_info() {
    "$linux_vorl" info "$linux_bundle" | grep -v '^  file ' > "$out/info-linux.txt"
    wine "$vorl_exe" info "$(winpath "$module")" | tr -d '\r' | grep -v '^  file ' > "$out/info-windows.txt"
    diff "$out/info-linux.txt" "$out/info-windows.txt"
}
check "vorl.exe info equals vorl info" check_info

# --- renders -----------------------------------------------------------------------------------
for rate in 44100 48000 96000; do
    python3 "$checks" input "$out/input-$rate.wav" "$rate"
done

# rate, block, then the settings and automation of each render.
renders=(
    "48000 512  --set chord=UNISONO --set feedback=99 --set lfoDepth=0"
    "48000 64   --set chord=QUINTA --set feedback=-99 --set lfoDepth=100 --set lfoRate=3.5"
    "44100 1    --set chord=MAYOR --set feedback=0 --set lfoDepth=100 --set note=C#3"
    "96000 4096 --set chord=MENOR --set feedback=99 --set lfoDepth=100 --set stereo=180 --set damping=0"
    "44100 512  --set chord=SUS4 --set feedback=-99 --set lfoDepth=0 --set note=24 --set fine=-50"
    "96000 64   --set chord=SEPTIMA --set feedback=0 --set lfoDepth=0 --set note=96 --set fine=50"
    "48000 4096 --set chord=OCTAVAS --set feedback=99 --set lfoDepth=100 --set damping=100 --set output=12"
    "48000 512  --set chord=UNISONO --at 0.25 chord=SEPTIMA --at 0.5 feedback=-99 --at 0.6 note=C2 --at 0.75 lfoDepth=100 --at 0.9 mix=100"
    "44100 64   --set chord=MAYOR --set lfoDepth=100 --at 0.2 lfoRate=10 --at 0.4 stereo=0 --at 0.6 fine=-50 --at 0.8 output=-24"
)
index=0
for row in "${renders[@]}"; do
    index=$((index + 1))
    read -r rate block settings <<< "$row"
    # shellcheck disable=SC2086 # the settings are words
    render_row() {
        "$linux_vorl" render "$out/input-$rate.wav" "$out/render-$index-linux.wav" --bundle "$linux_bundle" --block "$block" --tail 0.5 $settings > /dev/null
        wine "$vorl_exe" render "$(winpath "$out/input-$rate.wav")" "$(winpath "$out/render-$index-windows.wav")" \
            --bundle "$(winpath "$module")" --block "$block" --tail 0.5 $settings > /dev/null
        python3 "$checks" same-audio "$out/render-$index-linux.wav" "$out/render-$index-windows.wav"
    }
    check "render $index ($rate Hz, blocks of $block, $settings): bit-identical" render_row
done

# --- host-level tests --------------------------------------------------------------------------
check "host-level tests under Wine" wine "$windows/tests/vorl_host_tests.exe"

# --- the checkers ------------------------------------------------------------------------------
validator() {
    local target=$1 log=$2 allowed_failure=$3 status=0
    wine "$tools/vst3-validator.exe" -e "$(winpath "$target")" > "$log" 2>&1 || status=$?
    grep -E "Result: [0-9]+ tests passed, [0-9]+ tests failed" "$log" || { tail -n 5 "$log"; return 1; }
    if [ -z "$allowed_failure" ]; then
        return $status
    fi
    # The validator counts a module that is not a bundle folder as one failure of its own, before
    # any test runs; every test the bundle folder passed must pass.
    local expected
    expected=$(sed -n 's/^Result: \([0-9]*\) tests passed, 0 tests failed.*/\1/p' "$out/vst3-validator-bundle.log")
    [ -n "$expected" ]
    grep -q "$allowed_failure" "$log"
    grep -qE "Result: $expected tests passed, 1 tests failed" "$log"
}
check "vst3-validator.exe -e on the bundle folder: every test passes" \
    validator "$bundle_folder" "$out/vst3-validator-bundle.log" ""
check "vst3-validator.exe -e on the single-file module: the bundle folder's tests all pass (the one failure is 'Not a bundle')" \
    validator "$module" "$out/vst3-validator-file.log" "Invalid bundle structure: Not a bundle"
pluginval() {
    local status=0
    wine "$tools/pluginval.exe" --strictness-level 10 --validate-in-process --timeout-ms 600000 \
        --output-dir "$(winpath "$out")" --validate "$(winpath "$module")" > "$out/pluginval.log" 2>&1 || status=$?
    grep -cE "^Starting tests in" "$out/pluginval.log" | sed 's/^/test groups started: /'
    [ $status -eq 0 ] || tail -n 20 "$out/pluginval.log"
    return $status
}
check "pluginval.exe --strictness-level 10" pluginval

# --- the editor --------------------------------------------------------------------------------
state=(--set chord=MAYOR --set note=C3 --set feedback=-60 --set damping=20)
# Where the editor draws the texts the comparison measures, from the editor's own layout.
text_places() {
    local size
    for size in 860x540 980x600 1600x1000; do
        "$editor_texts" "$size" > "$out/texts-$size.txt"
        grep -c '^text' "$out/texts-$size.txt" | sed "s/^/$size: texts measured: /"
    done
}
check "vorl_editor_texts: where the editor draws its texts at 860x540, 980x600 and 1600x1000" text_places
for size in 860x540 980x600 1600x1000; do
    snapshot_pair() {
        "$linux_vorl" snapshot "$out/editor-$size-linux.png" --bundle "$linux_bundle" --size "$size" "${state[@]}"
        wine "$vorl_exe" snapshot "$(winpath "$out/editor-$size-windows.png")" --bundle "$(winpath "$module")" \
            --size "$size" "${state[@]}"
        python3 "$checks" same-editor "$out/editor-$size-linux.png" "$out/editor-$size-windows.png" "$out/texts-$size.txt" "$size"
    }
    check "editor at $size: same layout, text size and lit meters as on Linux" snapshot_pair
done

# On a scaled desktop the editor opens at its size times the scale, texts and all. The Linux
# picture comes from an X server of its own whose resources say that scale (Xft.dpi).
for row in "144 150 1.5 860x540" "144 150 1.5 980x600" "144 150 1.5 1600x1000" "192 200 2 980x600" "192 200 2 1600x1000"; do
    read -r dpi percent scale size <<< "$row"
    scaled_pair() {
        local name=editor-$size-at-$percent
        sh "$root/tests/window/at-dpi.sh" "$dpi" "$linux_vorl" snapshot "$out/$name-linux.png" --bundle "$linux_bundle" \
            --size "$size" "${state[@]}"
        desktop_dpi "$dpi"
        wine "$vorl_exe" snapshot "$(winpath "$out/$name-windows.png")" --bundle "$(winpath "$module")" \
            --size "$size" "${state[@]}"
        python3 "$checks" same-editor "$out/$name-linux.png" "$out/$name-windows.png" "$out/texts-$size.txt" "$size" "$scale"
    }
    check "editor at $size on a $percent % desktop (LogPixels $dpi): at $percent %, as on Linux at Xft.dpi $dpi" scaled_pair
done
desktop_dpi 96

# The comparison at 150 % fails the two ways a Windows editor could miss the scale: the editor left
# at 100 % (the snapshot taken at 96 dpi above), and the window at 150 % with every text the check
# measures as the editor draws it at 100 %.
rejects_unscaled() {
    local linux=$out/editor-980x600-at-150-linux.png texts=$out/texts-980x600.txt got
    if got=$(python3 "$checks" same-editor "$linux" "$out/editor-980x600-windows.png" "$texts" 980x600 1.5); then
        echo "accepted the editor at 100 %: $got"
        return 1
    fi
    echo "the editor at 100 %: $got"
    grep -q "the Windows picture is 980x600, not the 1470x900" <<< "$got" || return 1

    python3 "$checks" text-at-scale-1 "$out/editor-980x600-at-150-windows.png" "$out/editor-980x600-windows.png" "$texts" 980x600 1.5 \
        "$out/editor-980x600-at-150-text-at-100.png"
    if got=$(python3 "$checks" same-editor "$linux" "$out/editor-980x600-at-150-text-at-100.png" "$texts" 980x600 1.5); then
        echo "accepted the texts at 100 %: $got"
        return 1
    fi
    echo "the texts at 100 %:"
    echo "$got"
    # Every text measured is found too short.
    [ "$(grep -o "px tall on Windows, not the" <<< "$got" | wc -l)" -eq "$(grep -c '^text' "$texts")" ]
}
check "the comparison at 150 % rejects the editor left at 100 % and texts drawn at 100 %" rejects_unscaled

# What Windows (here Wine) answers to the editor's two platform questions, for the record
# (docs/platforms.md); not a check.
if [ -e "$windows/tools/vorl_windows_probe.exe" ]; then
    echo
    echo "What this Windows answers (vorl_windows_probe):"
    {
        wine "$windows/tools/vorl_windows_probe.exe" vblank
        for face in ChakraPetch-Regular VT323-Regular; do
            wine "$windows/tools/vorl_windows_probe.exe" font "$(winpath "$root/resources/fonts/$face.ttf")"
        done
    } 2>&1 | tr -d '\r' | sed 's/^/  /'
fi

report_checks test-windows
