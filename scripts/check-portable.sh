#!/usr/bin/env bash
# Checks that a Linux VST 3 module loads on any mainstream distribution of the last years:
#   - the libraries it needs are glibc's, FreeType and fontconfig, nothing else (no C++ runtime);
#   - no symbol it takes from them is newer than glibc 2.35 (Ubuntu 22.04);
#   - it exports the three VST 3 entry points and nothing else;
#   - it loads and makes an audio processor in a root folder that holds nothing but those
#     libraries (and what FreeType and fontconfig themselves need), through a probe that needs
#     only the C library (tests/package/load-probe.c).
# Usage: check-portable.sh BUNDLE.vst3 [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

[ $# -ge 1 ] || { echo "usage: check-portable.sh BUNDLE.vst3 [WORK_DIR]" >&2; exit 2; }
bundle=$1
work=${2:-$(mktemp -d)}
so="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
[ -f "$so" ] || { echo "check-portable: no module at $so" >&2; exit 2; }

allowed_needed="libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2 libfreetype.so.6 libfontconfig.so.1"
max_glibc=2.35
failed=0

needed=$(readelf -d "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for lib in $needed; do
    case " $allowed_needed " in
        *" $lib "*) ;;
        *) echo "check-portable: the module needs $lib"; failed=1 ;;
    esac
done

# Versions of the symbols it takes from other libraries (readelf -V lists those it needs).
versions=$(readelf -V "$so" | sed -n 's/.*Name: \([A-Za-z_+]*[0-9][0-9.]*\).*Flags.*/\1/p' | sort -u)
for version in $versions; do
    case "$version" in
        GLIBC_[0-9]*)
            number=${version#GLIBC_}
            if [ "$(printf '%s\n%s\n' "$number" "$max_glibc" | sort -V | tail -n 1)" != "$max_glibc" ]; then
                echo "check-portable: the module needs $version (newer than $max_glibc):"
                objdump -T "$so" | grep "$version" | sed 's/^/    /' | head -n 5
                failed=1
            fi ;;
        *) echo "check-portable: the module needs symbol version $version"; failed=1 ;;
    esac
done

exports=$(nm -D --defined-only "$so" | awk '{ print $3 }' | sort | tr '\n' ' ')
if [ "$exports" != "GetPluginFactory ModuleEntry ModuleExit " ]; then
    echo "check-portable: the module exports more than its entry points: $exports" | cut -c 1-300
    failed=1
fi

echo "check-portable: needs $(echo $needed); glibc versions up to $(echo "$versions" | grep GLIBC_ | sort -V | tail -n 1)"
[ $failed -eq 0 ] || exit 1

# The load test: a root with the dynamic loader, the allowed libraries and their own dependencies.
jail="$work/root"
rm -rf "$jail"
mkdir -p "$jail/lib" "$jail/module" "$jail/tmp"
ln -s lib "$jail/lib64"
copy_library() {
    local path
    # awk reads all of ldconfig's output, so ldconfig never writes into a closed pipe.
    path=$(ldconfig -p | awk -v lib="$1" '$1 == lib && /x86-64/ && found == "" { found = $NF } END { print found }')
    [ -n "$path" ] || { echo "check-portable: $1 is not installed here" >&2; exit 1; }
    cp -L "$path" "$jail/lib/$1"
}
for lib in $allowed_needed; do
    [ "$lib" = ld-linux-x86-64.so.2 ] && continue
    copy_library "$lib"
done
for lib in libfreetype.so.6 libfontconfig.so.1; do
    for dependency in $(ldd "$jail/lib/$lib" | awk '/=>/ { print $1 }'); do
        [ -e "$jail/lib/$dependency" ] || copy_library "$dependency"
    done
done
cp -L /lib64/ld-linux-x86-64.so.2 "$jail/lib/ld-linux-x86-64.so.2"
cp -R "$bundle" "$jail/module/"
cc -O2 -o "$jail/load-probe" "$root/tests/package/load-probe.c"
echo "check-portable: loading it in a root holding only: $(ls "$jail/lib" | tr '\n' ' ')"

chroot_cmd=("$(command -v chroot)")
[ "$(id -u)" -eq 0 ] || chroot_cmd=("$(command -v unshare)" -r "${chroot_cmd[0]}")
env -i LD_LIBRARY_PATH=/lib HOME=/tmp "${chroot_cmd[@]}" "$jail" /load-probe "/module/$(basename "$bundle")/Contents/x86_64-linux/$(basename "$so")"
echo "check-portable: passed"
