#!/usr/bin/env bash
# Proves each release package in dist/ (made by scripts/package.sh) by installing it as a user would:
#   .deb     installed with apt (dependencies resolved): the installed bundle passes Steinberg's
#            validator (-e); the installed `vorl info` equals the build tree's; a render through the
#            installed bundle equals the build tree's, sample for sample; removed, no file of it is
#            left; installed over itself, it still works; the same tree packaged as the next version
#            installs over it and leaves nothing of it, apt can go back, and removing leaves nothing;
#            hardening-check finds every protection in vorl and the module; the factory presets
#            are in /usr/share/vst3/presets/Vantrel/Vantrel Vorl, the installed vorl lists them and
#            renders with one as with its values; Debian's Ardour 7 (headless) loads a preset of the
#            installed plug-in within a time limit and holds its values
#   .tar.gz  unpacked into an empty home's ~/.vst3: a host's scan of the standard folders finds
#            the bundle and it loads; the presets land in ~/.vst3/presets/Vantrel/Vantrel Vorl
#   .exe     the installer under Wine: it and its uninstaller carry the product's icon and their
#            own version resource; /S puts the module in Common Files\VST3; the validator (-e),
#            pluginval (strictness 10) and `vorl.exe info` pass on it; the installed-programs entry
#            holds name, publisher, version, size, icon and folder; with the module held open, the
#            next version's installer and the uninstaller exit 2 and change nothing; released, the
#            next version installs over it; the presets are in ProgramData\VST3 Presets and
#            vorl.exe renders with one as with its values; uninstalling leaves the prefix as it was, the shared
#            VST3 folder included; a /D= folder of the user's is found by the upgrade and keeps the
#            user's files
#   .zip     its module is the installer's module, byte for byte, with no build day in it; it
#            holds the presets in VST3 Presets/Vantrel/Vantrel Vorl
#   licences each package's licence texts and the .deb's copyright file match what its binaries
#            link and the source trees (tests/package/check-licences.py)
# Needs root (or sudo) for apt, the Linux build the packages came from (build, or
# VORL_BUILD_DIR) and the Windows build (build-windows, or VORL_WINDOWS_BUILD_DIR); the
# checkers come from ../shared/tools (or VORL_TOOLS_DIR). Every check runs; fails if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh windows package

dist=$root/dist
version=$(sed -n 's/^project (VantrelVorl VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$dist/vantrel-vorl_${version}_amd64.deb
tgz=$dist/vantrel-vorl-${version}-linux-x86_64.tar.gz
setup=$dist/vantrel-vorl-${version}-win64-setup.exe
zip=$dist/vantrel-vorl-${version}-win64.zip
linux=$(cd "${VORL_BUILD_DIR:-build}" && pwd)
windows=$(cd "${VORL_WINDOWS_BUILD_DIR:-build-windows}" && pwd)
tools=$(cd "${VORL_TOOLS_DIR:-../shared/tools}" && pwd)
linux_vorl=$linux/tools/vorl/vorl
vorl_exe=$windows/tools/vorl/vorl.exe
bundle_name="Vantrel Vorl.vst3"

for needed in "$deb" "$tgz" "$setup" "$zip" "$dist/SHA256SUMS" "$linux_vorl" "$vorl_exe" "$tools/vst3-validator" \
              "$tools/vst3-validator.exe" "$tools/pluginval.exe"; do
    [ -e "$needed" ] || { echo "test-packages: missing $needed (make the packages with scripts/package.sh)" >&2; exit 1; }
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || { echo "test-packages: dist/ does not match its SHA256SUMS" >&2; exit 1; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

out=$root/build-packages-test
rm -rf "$out"
mkdir -p "$out"

source "$root/scripts/check-lib.sh"

# The same tree packaged as the next version, to install over this one as every user's next
# upgrade will (the same build trees, built as that version and then as their own again).
higher_version=$(echo "$version" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }')
higher_dist=$out/dist-$higher_version
echo "test-packages: packaging this tree as $higher_version, for the upgrade checks"
bash scripts/package.sh --allow-dirty --version "$higher_version" --dist "$higher_dist" > "$out/package-$higher_version.log" 2>&1 \
    || { tail -n 30 "$out/package-$higher_version.log" >&2; echo "test-packages: packaging as $higher_version failed" >&2; exit 1; }
higher_deb=$higher_dist/vantrel-vorl_${higher_version}_amd64.deb
higher_setup=$higher_dist/vantrel-vorl-${higher_version}-win64-setup.exe

# A short stereo input: a few clicks and a decaying tone, written by Python's wave module.
python3 - "$out/input.wav" <<'PY'
import math, struct, sys, wave
rate = 48000
frames = []
for i in range(rate):
    t = i / rate
    tone = 0.4 * math.sin(2 * math.pi * 220 * t) * math.exp(-3 * t)
    click = 0.8 if i % 12000 == 0 else 0.0
    left, right = tone + click, tone - click * 0.5
    frames.append(struct.pack('<hh', int(left * 32767), int(right * 32767)))
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b''.join(frames))
PY
settings=(--set note=A2 --set chord=MENOR --set feedback=88 --set damping=35 --set lfoDepth=30 --set stereo=120 --set mix=55)

# The factory bank: how many presets the table holds, and one of them with its ten values as
# --set arguments (resources/presets/factory.txt), to render by name and by values.
preset_table=$root/resources/presets/factory.txt
preset_count=$(grep -cvE '^[[:space:]]*(#|$|name[[:space:]]*\|)' "$preset_table")
preset_subfolder="Vantrel/Vantrel Vorl"
preset_name=Velo
preset_settings=()
preset_params=(note fine chord feedback damping lfoRate lfoDepth stereo mix output)
IFS='|' read -r -a preset_fields < <(grep -E "^${preset_name}[[:space:]]*\|" "$preset_table")
for i in "${!preset_params[@]}"; do
    preset_settings+=(--set "${preset_params[$i]}=$(echo "${preset_fields[$((i + 2))]}" | tr -d '[:space:]')")
done

# --- .deb --------------------------------------------------------------------------------------
installed_bundle="/usr/lib/vst3/$bundle_name"
apt_install() { DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$@" "$deb"; }
apt_install_file() { DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$@"; }
apt_remove() { DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -q vantrel-vorl; }
dpkg-query -W vantrel-vorl > /dev/null 2>&1 && apt_remove > /dev/null

deb_installs() {
    apt_install
    dpkg-query -W -f='${Status} ${Version}\n' vantrel-vorl
    dpkg-query -L vantrel-vorl > "$out/deb-files.txt"
    test -f "$installed_bundle/Contents/x86_64-linux/Vantrel Vorl.so"
    test -x /usr/bin/vorl
    test -f /usr/share/doc/vantrel-vorl/copyright
}
deb_validates() { "$tools/vst3-validator" -e "$installed_bundle" | tail -n 3; }
deb_info() {
    # The installed vorl's default bundle is the installed one.
    /usr/bin/vorl info | grep -v '^  file ' > "$out/info-installed.txt"
    "$linux_vorl" info | grep -v '^  file ' > "$out/info-build.txt"
    diff "$out/info-build.txt" "$out/info-installed.txt"
    head -n 3 "$out/info-installed.txt"
}
deb_render() {
    /usr/bin/vorl render "$out/input.wav" "$out/render-installed.wav" --tail 1 "${settings[@]}"
    "$linux_vorl" render "$out/input.wav" "$out/render-build.wav" --tail 1 "${settings[@]}"
    cmp "$out/render-build.wav" "$out/render-installed.wav"
    echo "renders equal: $(stat -c %s "$out/render-installed.wav") bytes"
}
deb_removes_cleanly() {
    apt_remove
    if dpkg-query -W -f='${Status}\n' vantrel-vorl 2> /dev/null | grep -q 'ok installed'; then
        echo "still installed"
        return 1
    fi
    # Every file of the package is gone, and every folder of it that no other package holds.
    local left=0
    while IFS= read -r path; do
        [ -e "$path" ] || [ -L "$path" ] || continue
        if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" > /dev/null 2>&1; then
            continue
        fi
        echo "left behind: $path"
        left=1
    done < "$out/deb-files.txt"
    [ $left -eq 0 ]
}
deb_reinstalls() {
    apt_install
    apt_install --reinstall
    "$tools/vst3-validator" -e "$installed_bundle" | tail -n 1
    /usr/bin/vorl info | grep -q "Vantrel Vorl"
    apt_remove
}
check ".deb: apt installs it with its dependencies" deb_installs
check ".deb: the installed bundle passes vst3-validator -e" deb_validates
check ".deb: the installed vorl info equals the build tree's" deb_info
check ".deb: a render through the installed bundle equals the build tree's" deb_render
deb_presets() {
    local folder="/usr/share/vst3/presets/$preset_subfolder"
    find "$folder" -name '*.vstpreset' | head -n 3
    [ "$(find "$folder" -name '*.vstpreset' | wc -l)" -eq "$preset_count" ]
    /usr/bin/vorl presets > "$out/presets-installed.txt"
    grep -qx "factory: $folder" "$out/presets-installed.txt"
    grep -qx "$preset_count presets of Vantrel Vorl found" "$out/presets-installed.txt"
    /usr/bin/vorl render "$out/input.wav" "$out/preset-name.wav" --tail 1 --preset "$preset_name"
    /usr/bin/vorl render "$out/input.wav" "$out/preset-values.wav" --tail 1 "${preset_settings[@]}"
    cmp "$out/preset-name.wav" "$out/preset-values.wav"
}
check ".deb: the factory presets are where hosts look; the installed vorl lists them and renders with one as with its values" deb_presets
# Debian's Ardour 7, headless, loads a preset of the installed plug-in and holds its values; a load
# that hangs (the plug-in calling back into Ardour from inside it) is ended and fails
# (tests/package/ardour-preset.sh). The preset: the factory bank's "Campana Rota", as the package
# installed it in /usr/share/vst3/presets (fine 23 ct, damping 5 %, mix 45 %, stereo 150 degrees,
# as Ardour holds them: normalised), picked by its label as a user picks it from Ardour's menu.
deb_ardour_preset() {
    rm -rf "$out/ardour"
    bash "$root/tests/package/ardour-preset.sh" --work "$out/ardour" "Campana Rota" \
        Fine=0.73 Damping=0.05 Mix=0.45 Stereo=0.833333
}
check ".deb: Ardour 7 loads a factory preset of the installed plug-in, without hanging, and holds its values" deb_ardour_preset
check ".deb: removed, no file of it is left" deb_removes_cleanly
check ".deb: installed over itself, it still works" deb_reinstalls

# Upgrade, downgrade, removal: after each, the installed files are exactly the package's (dpkg
# --verify compares every file with the package's checksums) and nothing of another version's file
# list is left.
deb_is() {
    local want=$1 package=$2
    dpkg-query -W -f='${Status} ${Version}\n' vantrel-vorl | tee -a "$out/deb-versions.txt"
    [ "$(dpkg-query -W -f='${Version}' vantrel-vorl)" = "$want" ]
    $sudo dpkg --verify vantrel-vorl
    /usr/bin/vorl info | grep -E "^  version +$want$"
    dpkg-deb --fsys-tarfile "$package" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\{0,1\}$' | sort > "$out/deb-package-files.txt"
    dpkg-query -L vantrel-vorl | grep -vx '/\.' | sort > "$out/deb-installed-files.txt"
    diff "$out/deb-package-files.txt" "$out/deb-installed-files.txt"
}
deb_upgrades() {
    apt_install
    deb_is "$version" "$deb"
    dpkg-query -L vantrel-vorl > "$out/deb-files-lower.txt"
    apt_install_file "$higher_deb"
    deb_is "$higher_version" "$higher_deb"
    # Nothing of the earlier version is left that the new one does not hold.
    local path left=0
    while IFS= read -r path; do
        [ -e "$path" ] || continue
        dpkg-query -S "$path" > /dev/null 2>&1 || { echo "left from $version: $path"; left=1; }
    done < "$out/deb-files-lower.txt"
    [ $left -eq 0 ]
    "$tools/vst3-validator" "$installed_bundle" | tail -n 1
}
deb_downgrades() {
    apt_install --allow-downgrades
    deb_is "$version" "$deb"
}
deb_removed_after_upgrades() {
    cat "$out/deb-files-lower.txt" > "$out/deb-files.txt"
    dpkg-query -L vantrel-vorl >> "$out/deb-files.txt"
    deb_removes_cleanly
}
check ".deb: $higher_version installed over $version with apt replaces it, and leaves nothing of it" deb_upgrades
check ".deb: $version installed back over $higher_version (apt --allow-downgrades) is $version again" deb_downgrades
check ".deb: removed after the upgrade and downgrade, no file of either version is left" deb_removed_after_upgrades

# The binaries carry the protections Debian's own binaries carry.
deb_hardened() {
    rm -rf "$out/deb-contents"
    dpkg-deb -x "$deb" "$out/deb-contents"
    # Control-flow protection (-fcf-protection) is not among bookworm's flags; hardening-check asks
    # for it too unless told not to.
    hardening-check --nocfprotection "$out/deb-contents/usr/bin/vorl" "$out/deb-contents${installed_bundle}/Contents/x86_64-linux/Vantrel Vorl.so"
}
check ".deb: hardening-check finds the stack protector, fortify, relro and now in vorl and the module" deb_hardened

# --- .tar.gz -----------------------------------------------------------------------------------
tgz_found() {
    local home=$out/home
    rm -rf "$home"
    # A preset of the user's own that has a factory preset's name, saved before: the README's
    # command (which replaces the bundle as a whole) must keep it.
    mkdir -p "$home/.vst3/presets/$preset_subfolder"
    printf 'not a factory preset\n' > "$home/.vst3/presets/$preset_subfolder/Velo.vstpreset"
    HOME=$home bash -c 'mkdir -p ~/.vst3 && rm -rf ~/.vst3/"Vantrel Vorl.vst3" && tar -xzf "$1" -C ~/.vst3 --skip-old-files' _ "$tgz"
    [ "$(cat "$home/.vst3/presets/$preset_subfolder/Velo.vstpreset")" = "not a factory preset" ]
    ls -A "$home/.vst3"
    [ "$(find "$home/.vst3" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' '|')" = "$bundle_name|presets|" ]
    test -f "$home/.vst3/$bundle_name/Contents/Resources/doc/README.md"
    HOME=$home "$linux_vorl" scan | tee "$out/scan.txt"
    grep -qF "$home/.vst3/$bundle_name: Vantrel Vorl by Vantrel $version" "$out/scan.txt"
    [ "$(find "$home/.vst3/presets/$preset_subfolder" -name '*.vstpreset' | wc -l)" -eq "$preset_count" ]
    HOME=$home "$linux_vorl" presets > "$out/presets-tgz.txt"
    grep -qx "user:    $home/.vst3/presets/$preset_subfolder" "$out/presets-tgz.txt"
}
check ".tar.gz: unpacked into an empty home's ~/.vst3, a host's scan finds it and it loads, and the presets are in ~/.vst3/presets" tgz_found

# --- Windows installer under Wine ----------------------------------------------------------------
# One virtual X server for every Windows program of the run: Wine's desktop process stays bound to
# the display the first program started on, and pluginval opens the editor.
xvfb_pid=""
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2> /dev/null || true; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null || true' EXIT
start_xvfb 1700x1100x24
wineserver -k 2> /dev/null || true
wine cmd /c exit 0 > /dev/null 2>&1 || true   # creates the prefix
wine_unmanaged_windows || { echo "test-packages: Wine would not take the X driver's settings in $WINEPREFIX" >&2; exit 1; }
wineserver -w
drive=$WINEPREFIX/drive_c
vst3_folder="$drive/Program Files/Common Files/VST3"
win_module="$vst3_folder/$bundle_name"
win_module_path='C:\Program Files\Common Files\VST3\Vantrel Vorl.vst3'
install_folder='C:\Program Files\Vantrel\Vantrel Vorl'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel Vorl'
higher_zip=$(dirname "$higher_setup")/vantrel-vorl-${higher_version}-win64.zip

# The shared VST 3 folder is there before the first install, as where a host or another plug-in
# made it, and empty: it outlives every uninstall.
mkdir -p "$vst3_folder"

# Every file of the prefix outside Windows' own folders and the temporary ones.
prefix_files() {
    (cd "$drive" && find . -path ./windows -prune -o -path './users/*/AppData/Local/Temp' -prune -o -path './users/*/Temp' -prune \
        -o -print | sort)
}
# What an install could change: those files, the bytes of each outside the users' folders, and the
# installed-programs entry.
prefix_state() {
    prefix_files
    (cd "$drive" && find . \( -path ./windows -o -path ./users \) -prune -o -type f -print0 | sort -z | xargs -0 -r sha256sum)
    wine reg query "$uninstall_key" 2>&1 | tr -d '\r'
}
prefix_files > "$out/prefix-before.txt"

# wine_status PROGRAM ARG...: runs a Windows program and prints its exit code (an installer's or
# uninstaller's error level), its output going to the log.
wine_status() {
    local status=0
    wine "$@" >&2 || status=$?
    echo "$status"
}
# runs_with STATUS PROGRAM ARG...: fails unless the program exits with STATUS; waits for every
# process of the prefix to end (never while a program of the test holds a file).
runs_with() {
    local want=$1 status
    shift
    status=$(wine_status "$@")
    wineserver -w
    echo "$(basename "$1") ${*:2}: exit code $status"
    [ "$status" = "$want" ]
}
entry_value() {
    wine reg query "$uninstall_key" /v "$1" | tr -d '\r' | sed -n "s/^ *$1 \{1,\}REG_[A-Z_]* \{1,\}//p"
}
no_entry() {
    if wine reg query "$uninstall_key" > /dev/null 2>&1; then
        echo "the installed-programs entry is still there"
        return 1
    fi
}
# The uninstaller, run as Settings does: it starts a copy of itself from the temporary folder and
# returns at once (its exit code says nothing), so wait for the copy.
uninstall() {
    wine "$1\\Uninstall.exe" /S
    wineserver -w
}
# uninstall_in_place FOLDER: the uninstaller run without its copy (_?=FOLDER), so that its own exit
# code is seen, and printed. NSIS takes the folder to the end of the command line, unquoted: it goes
# word by word, for Wine to join with spaces.
uninstall_in_place() {
    local words
    read -r -a words <<< "$1"
    wine_status "$1\\Uninstall.exe" /S "_?=${words[0]}" "${words[@]:1}"
}
# An .exe carries every picture of the product's icon (packaging/windows/vorl.ico) as it is.
carries_icon() {
    python3 - "$root/packaging/windows/vorl.ico" "$1" <<'PY'
import struct, sys
ico, exe = (open(path, 'rb').read() for path in sys.argv[1:])
count = struct.unpack_from('<H', ico, 4)[0]
for i in range(count):
    size, offset = struct.unpack_from('<II', ico, 6 + 16 * i + 8)
    if ico[offset:offset + size] not in exe:
        sys.exit(f"{sys.argv[2]}: picture {i + 1} of {count} of the icon is missing")
print(f"{sys.argv[2]}: all {count} pictures of the icon")
PY
}

# A program of ours that holds a file open without sharing, as a program that has the module open
# for itself does (tests/package/hold-module.c). hold_module starts it on the installed module and
# waits until it holds it; release_module ends it.
x86_64-w64-mingw32-gcc -O2 -municode -Wall -Wextra -Werror -o "$out/hold-module.exe" "$root/tests/package/hold-module.c"
hold_module() {
    rm -f "$drive/release-module"
    wine "$out/hold-module.exe" "$win_module_path" 'C:\release-module' > "$out/holder.txt" 2>&1 &
    holder=$!
    for _ in $(seq 300); do
        grep -q '^holding ' "$out/holder.txt" && { cat "$out/holder.txt"; return 0; }
        kill -0 "$holder" 2> /dev/null || break
        sleep 0.1
    done
    kill "$holder" 2> /dev/null || true
    cat "$out/holder.txt"
    return 1
}
release_module() {
    touch "$drive/release-module"
    wait "$holder"
    rm -f "$drive/release-module"
    wineserver -w
    tr -d '\r' < "$out/holder.txt"
}

exe_version() {
    python3 "$root/tests/windows/checks.py" version-resource "$setup" | tee "$out/setup-version.txt"
    grep -qx "ProductName=Vantrel Vorl" "$out/setup-version.txt"
    grep -qx "CompanyName=Vantrel" "$out/setup-version.txt"
    grep -qx "ProductVersion=$version" "$out/setup-version.txt"
    carries_icon "$setup"
}
exe_installs() {
    runs_with 0 "$setup" /S
    test -f "$win_module"
    ls -l "$win_module"
}
# The validator counts a module that is not a bundle folder (the single file hosts find in
# Common Files\VST3) as one failure of its own before any test runs; every test must pass.
exe_validates() {
    local log=$out/validator.log
    wine "$tools/vst3-validator.exe" -e "$win_module_path" 2>&1 | tr -d '\r' > "$log" || true
    grep -E "^Result: " "$log"
    grep -q "Invalid bundle structure: Not a bundle" "$log"
    grep -qE "^Result: [0-9]+ tests passed, 1 tests failed" "$log"
    ! grep -q "\[Failed\]" "$log"
}
exe_pluginval() {
    wine "$tools/pluginval.exe" --strictness-level 10 --validate-in-process \
        --timeout-ms 600000 --validate "$win_module_path" > "$out/pluginval.log" 2>&1 || { tail -n 30 "$out/pluginval.log"; return 1; }
    grep -c "Completed" "$out/pluginval.log" || true
}
exe_info() {
    "$linux_vorl" info | grep -v '^  file ' > "$out/info-linux.txt"
    wine "$vorl_exe" info "$win_module_path" | tr -d '\r' | grep -v '^  file ' > "$out/info-windows.txt"
    diff "$out/info-linux.txt" "$out/info-windows.txt"
}
exe_presets() {
    local folder="$drive/ProgramData/VST3 Presets/$preset_subfolder"
    [ "$(find "$folder" -name '*.vstpreset' | wc -l)" -eq "$preset_count" ]
    wine "$vorl_exe" presets --bundle "$win_module_path" | tr -d '\r' > "$out/presets-windows.txt"
    grep -qx 'factory: C:\\ProgramData\\VST3 Presets\\Vantrel\\Vantrel Vorl' "$out/presets-windows.txt"
    grep -qx "$preset_count presets of Vantrel Vorl found" "$out/presets-windows.txt"
    local input name_render values_render
    input=$(winepath -w "$out/input.wav")
    name_render=$(winepath -w "$out/preset-name-windows.wav")
    values_render=$(winepath -w "$out/preset-values-windows.wav")
    wine "$vorl_exe" render "$input" "$name_render" --bundle "$win_module_path" --tail 1 --preset "$preset_name" > /dev/null
    wine "$vorl_exe" render "$input" "$values_render" --bundle "$win_module_path" --tail 1 "${preset_settings[@]}" > /dev/null
    cmp "$out/preset-name-windows.wav" "$out/preset-values-windows.wav"
}
exe_entry() {
    wine reg query "$uninstall_key" | tr -d '\r' | tee "$out/uninstall-entry.txt"
    grep -qE "DisplayName +REG_SZ +Vantrel Vorl$" "$out/uninstall-entry.txt"
    grep -qE "Publisher +REG_SZ +Vantrel$" "$out/uninstall-entry.txt"
    grep -qE "DisplayVersion +REG_SZ +$version$" "$out/uninstall-entry.txt"
    grep -qE "EstimatedSize +REG_DWORD +0x[0-9a-f]*[1-9a-f]" "$out/uninstall-entry.txt"
    grep -qF "UninstallString    REG_SZ    \"$install_folder\\Uninstall.exe\"" "$out/uninstall-entry.txt"
    grep -qF "DisplayIcon    REG_SZ    $install_folder\\Uninstall.exe,0" "$out/uninstall-entry.txt"
    grep -qF "InstallLocation    REG_SZ    $install_folder" "$out/uninstall-entry.txt"
    carries_icon "$drive/Program Files/Vantrel/Vantrel Vorl/Uninstall.exe"
}
# While a program holds the module, the next version's installer and the uninstaller both stop
# with exit code 2 and change nothing: no file, no byte of one, not the entry.
exe_in_use() {
    hold_module
    local status=0
    exe_in_use_steps &
    wait $! || status=$?
    release_module
    return $status
}
exe_in_use_steps() {
    local status
    prefix_state > "$out/state-held.txt"
    status=$(wine_status "$higher_setup" /S)
    echo "$higher_version's installer: exit code $status"
    [ "$status" = 2 ]
    prefix_state > "$out/state-after-setup.txt"
    diff "$out/state-held.txt" "$out/state-after-setup.txt"
    status=$(uninstall_in_place "$install_folder")
    echo "uninstaller: exit code $status"
    [ "$status" = 2 ]
    prefix_state > "$out/state-after-uninstall.txt"
    diff "$out/state-held.txt" "$out/state-after-uninstall.txt"
    cmp "$win_module" "$out/installed-module.vst3"
    [ "$(entry_value DisplayVersion)" = "$version" ]
}
# The next version installed over this one, once the holder has let go: one entry, the new version,
# the new module.
higher_module() {
    rm -rf "$out/higher-zip"
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$higher_zip" "$out/higher-zip"
    find "$out/higher-zip" -name "$bundle_name" -type f
}
is_upgraded() {
    [ "$(entry_value DisplayVersion)" = "$higher_version" ]
    [ "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' \
        | grep -cE "DisplayName +REG_SZ +Vantrel Vorl$")" = 1 ]
    cmp "$win_module" "$(higher_module)"
    if cmp -s "$win_module" "$out/installed-module.vst3"; then
        echo "the module is still $version's"
        return 1
    fi
    echo "one entry, version $higher_version, the module of $higher_version"
}
exe_upgrades() {
    runs_with 0 "$higher_setup" /S
    is_upgraded
    [ "$(entry_value InstallLocation)" = "$install_folder" ]
    test -f "$drive/Program Files/Vantrel/Vantrel Vorl/README.md"
}
exe_uninstalls() {
    uninstall "$install_folder"
    no_entry
    prefix_files > "$out/prefix-after.txt"
    diff "$out/prefix-before.txt" "$out/prefix-after.txt"
}
# A folder of the user's as the install folder (/D=), holding a document folder and a file of the
# user's: the upgrade finds it without /D=, and the uninstaller leaves the user's folders and files.
exe_chosen_folder() {
    mkdir -p "$drive/Audio/docs"
    echo "the user's own" > "$drive/Audio/docs/mine.txt"
    prefix_files > "$out/prefix-before-audio.txt"
    runs_with 0 "$setup" /S '/D=C:\Audio'
    test -f "$drive/Audio/README.md"
    test -f "$drive/Audio/docs/release.md"
    test ! -e "$drive/Program Files/Vantrel"
    echo "the user's own" > "$drive/Audio/notes.txt"
    runs_with 0 "$higher_setup" /S
    [ "$(entry_value InstallLocation)" = 'C:\Audio' ]
    test ! -e "$drive/Program Files/Vantrel"
    is_upgraded
    uninstall 'C:\Audio'
    no_entry
    prefix_files > "$out/prefix-after-audio.txt"
    echo ./Audio/notes.txt | sort - "$out/prefix-before-audio.txt" | diff - "$out/prefix-after-audio.txt"
    grep -qx "the user's own" "$drive/Audio/docs/mine.txt"
    grep -qx "the user's own" "$drive/Audio/notes.txt"
}
zip_module() {
    rm -rf "$out/zip"
    mkdir -p "$out/zip"
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$out/zip"
    local unpacked
    unpacked=$(find "$out/zip" -name "$bundle_name" -type f)
    [ -n "$unpacked" ]
    find "$out/zip" -type f | sed "s|$out/zip/||" | sort
    cmp "$unpacked" "$out/installed-module.vst3"
    [ "$(find "$out/zip" -path "*/VST3 Presets/$preset_subfolder/*.vstpreset" | wc -l)" -eq "$preset_count" ]
    # No day of building in it (libjpeg-turbo names its build by the day unless told otherwise).
    strings -a "$unpacked" | grep "libjpeg-turbo version"
    if strings -a "$unpacked" | grep -E "\(build 20[0-9]{6}\)"; then
        return 1
    fi
}
check ".exe: carries its own version resource and icon" exe_version
check ".exe: /S installs the module into Common Files\\VST3" exe_installs
[ -f "$win_module" ] && cp "$win_module" "$out/installed-module.vst3"
check ".exe: the installed module passes vst3-validator.exe -e (every test; the one failure is 'Not a bundle')" exe_validates
check ".exe: the installed module passes pluginval.exe at strictness 10" exe_pluginval
check ".exe: vorl.exe info on the installed module equals the Linux vorl info" exe_info
check ".exe: the factory presets are in ProgramData\\VST3 Presets; vorl.exe lists them and renders with one as with its values" exe_presets
check ".exe: the installed-programs entry holds name, publisher, version, size, icon, folder and uninstaller" exe_entry
check ".exe: with the module held open, $higher_version's installer and the uninstaller exit 2 and change nothing" exe_in_use
check ".exe: released, $higher_version installs over $version: one entry, the new version, the new module" exe_upgrades
check ".exe: the uninstaller with /S leaves the prefix's files as they were, the shared VST3 folder with them" exe_uninstalls
check ".exe: /D= a user's folder; $higher_version finds it, and uninstalling leaves the user's files" exe_chosen_folder
check ".zip: its module is the installer's module, byte for byte, with no build day in it; it holds the presets" zip_module

# --- Licences (tests/package/check-licences.py; docs/release.md, "Licences") -------------------
# Each package's licence folder, and the .deb's copyright file, against what the build trees'
# unstripped binaries link. The installer's documents are the Windows build's licenses/ folder as
# it is (packaging/NSISFileList.cmake lists them), so that folder stands for it.
licence_check=(python3 "$root/tests/package/check-licences.py")
linux_module="$linux/VantrelVorl_artefacts/Release/VST3/$bundle_name/Contents/x86_64-linux/${bundle_name%.vst3}.so"
windows_module="$windows/VST3/$bundle_name"
# The trees the copyright file's Files patterns name: the unpacked JUCE release and Debian's expat
# source in the Linux build tree, and the build machine's own files.
licence_roots=(--root "usr=/usr")
for tree in "$linux"/JUCE-* "$linux"/sources/expat-*; do
    [ -d "$tree" ] && licence_roots+=(--root "$(basename "$tree")=$tree")
done
licences_deb() { "${licence_check[@]}" "$deb" --binary "module=$linux_module" --binary "vorl=$linux_vorl" "${licence_roots[@]}"; }
licences_tgz() { "${licence_check[@]}" "$tgz" --binary "module=$linux_module"; }
licences_zip() { "${licence_check[@]}" "$zip" --binary "module=$windows_module"; }
licences_installer() { "${licence_check[@]}" "$windows/licenses" --docs "$root" --binary "module=$windows_module"; }
# The check itself: on fixtures, and on the .tar.gz's real folder with one text taken away, and
# with the tool's FLAC licence added. Each must fail, saying why.
licences_faults_found() {
    python3 "$root/tests/package/test_check_licences.py"
    local unpacked=$out/licences-tgz folder log=$out/licences-fault.log
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    tar -xzf "$tgz" -C "$unpacked"
    folder=$(find "$unpacked" -type d -name licenses -path '*/Contents/Resources/doc/*')
    cp -r "$folder" "$unpacked/missing"
    rm "$unpacked/missing/zlib.txt"
    if "${licence_check[@]}" "$unpacked/missing" --docs "$folder/.." --binary "module=$linux_module" > "$log" 2>&1; then
        echo "a folder without zlib.txt passed"
        return 1
    fi
    cat "$log"
    grep -q "zlib.txt, the licence of zlib, is missing" "$log"
    cp -r "$folder" "$unpacked/extra"
    cp "$linux/licenses/FLAC.txt" "$unpacked/extra/"
    if "${licence_check[@]}" "$unpacked/extra" --docs "$folder/.." --binary "module=$linux_module" > "$log" 2>&1; then
        echo "a module's folder with FLAC.txt passed"
        return 1
    fi
    cat "$log"
    grep -q "FLAC.txt is in the folder, but no component" "$log"
}
check "licences: the .deb's licences and copyright file match its binaries and the source trees" licences_deb
check "licences: the .tar.gz's licences match its module" licences_tgz
check "licences: the .zip's licences match its module" licences_zip
check "licences: the installer's licences (the Windows build's licenses/) match its module" licences_installer
check "licences: the check fails on a missing and on an extra licence text" licences_faults_found
# --- end of licences -----------------------------------------------------------------------------

report_checks test-packages
