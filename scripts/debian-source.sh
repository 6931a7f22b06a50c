#!/usr/bin/env bash
# Unpacks Debian's source package of a library into a folder, for builds of it that Debian does not
# ship (the Windows cross build). Usage: debian-source.sh PACKAGE DEST_DIR
# Prints the unpacked source tree's path. Takes the newest version the archive serves, trying older
# ones where a mirror lacks a file; leaves an existing unpacked tree alone.
set -euo pipefail

package=$1
dest=$2
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

existing=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | sort -V | tail -n 1)
if [ -n "$existing" ]; then
    echo "$existing"
    exit 0
fi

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
        echo "debian-source: no package archive entries to derive source entries from" >&2
        exit 1
    fi
    [ -z "$entries" ] || printf '%s\n' "$entries" | $sudo tee /etc/apt/sources.list.d/vorl-deb-src.sources > /dev/null
    [ -z "${lines//[$'\n']/}" ] || printf '%s' "$lines" | $sudo tee /etc/apt/sources.list.d/vorl-deb-src.list > /dev/null
    $sudo apt-get update -qq
fi

cd "$dest"
for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -rV | uniq); do
    if apt-get source -qq "$package=$version" > apt-source.log 2>&1; then
        rm -f apt-source.log
        find "$dest" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | sort -V | tail -n 1
        exit 0
    fi
done

echo "debian-source: could not fetch the source of $package (apt-get source: $(tail -n 1 apt-source.log))" >&2
exit 1
