#!/usr/bin/env bash
# Unpacks Debian's source package of a library into a folder, for builds of it that Debian does not
# ship (the Windows cross build, the portable Linux module). Usage: debian-source.sh PACKAGE DEST_DIR
# Prints the unpacked source tree's path. Takes exactly the version packaging/sources.lock pins,
# checked against the .dsc checksum pinned there (dpkg-source checks the archives against the
# .dsc); an unpacked tree of another version, or one not known to be checked, is replaced.
set -euo pipefail
source "$(dirname "$0")/pinned.sh"

package=$1
dest=$2
fail() { echo "debian-source: $*" >&2; exit 1; }

version=$(pinned_version "$package") || exit 1
sha=$(pinned_sha256 "$package") || exit 1
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
stamp="$dest/.$package.pinned"
upstream=${version#*:}
upstream=${upstream%-*}
tree="$dest/$package-$upstream"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version $sha" ] && [ -d "$tree" ]; then
    echo "$tree"
    exit 0
fi
# Whatever was unpacked before is of another version or unchecked.
rm -rf "$stamp" "$dest/${package}-"* "$dest/${package}_"*

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# Source entries: the machine's own archive entries with the type deb-src, written once beside them
# (derived from what is configured, so whichever archive the machine uses serves the sources too).
if ! apt-cache showsrc "$package" 2>/dev/null | grep -q '^Version:'; then
    entries=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && [ "$(basename "$f")" != vorl-deb-src.sources ] || continue
        entries+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
                        /(^|\n)Types:[^\n]*deb/ && !/deb-src/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f")
    done
    lines=""
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] && [ "$(basename "$f")" != vorl-deb-src.list ] || continue
        lines+=$(sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f")$'\n'
    done
    if [ -z "$entries" ] && [ -z "${lines//[$'\n']/}" ]; then
        fail "no package archive entries to derive source entries from"
    fi
    [ -z "$entries" ] || printf '%s\n' "$entries" | $sudo tee /etc/apt/sources.list.d/vorl-deb-src.sources > /dev/null
    [ -z "${lines//[$'\n']/}" ] || printf '%s' "$lines" | $sudo tee /etc/apt/sources.list.d/vorl-deb-src.list > /dev/null
    $sudo apt-get update -qq
fi

cd "$dest"
if ! apt-get source --download-only -qq "$package=$version" > apt-source.log 2>&1; then
    fail "the package archive does not serve $package $version, the version releases are pinned to (packaging/sources.lock; apt-get source: $(tail -n 1 apt-source.log))"
fi
rm -f apt-source.log
dsc="${package}_${upstream}-${version##*-}.dsc"
[ -f "$dsc" ] || fail "apt-get source left no $dsc"
got=$(sha256sum "$dsc" | cut -d' ' -f1)
[ "$got" = "$sha" ] || fail "$dsc has sha256 $got, not the $sha pinned in packaging/sources.lock"
dpkg-source -x "$dsc" "$tree" > dpkg-source.log 2>&1 \
    || fail "dpkg-source could not unpack $dsc ($(tail -n 1 dpkg-source.log))"
rm -f dpkg-source.log
echo "$version $sha" > "$stamp"
echo "$tree"
