# shellcheck shell=bash
# Sourced: the pinned third-party inputs of packaging/sources.lock.
#   pinned_version NAME     prints the version NAME is pinned to (fails if it is not pinned)
#   pinned_sha256 NAME      prints its checksum
#   check_pinned_package NAME
#                           fails with one clear line unless the installed Debian package NAME is
#                           the pinned version, the archive lists that version with the pinned
#                           checksum, and its installed files are unchanged
vorl_lock="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/packaging/sources.lock"

pinned_field() {
    local name=$1 field=$2 line
    line=$(awk -v name="$name" '$1 !~ /^#/ && $2 == name { print; exit }' "$vorl_lock")
    if [ -z "$line" ]; then
        echo "pinned: $name is not pinned in packaging/sources.lock" >&2
        return 1
    fi
    echo "$line" | awk -v field="$field" '{ print $field }'
}
pinned_version() { pinned_field "$1" 3; }
pinned_sha256() { pinned_field "$1" 4; }

check_pinned_package() {
    local name=$1 version sha installed listed
    version=$(pinned_version "$name") || return 1
    sha=$(pinned_sha256 "$name") || return 1
    installed=$(dpkg-query -W -f='${Version}' "$name" 2> /dev/null || true)
    if [ "$installed" != "$version" ]; then
        echo "pinned: $name ${installed:-(not installed)} is installed, but releases are built with $version (packaging/sources.lock): apt-get install $name=$version" >&2
        return 1
    fi
    listed=$(apt-cache show "$name=$version" 2> /dev/null | awk '/^SHA256:/ { print $2; exit }')
    if [ "$listed" != "$sha" ]; then
        echo "pinned: the package archive lists $name $version with sha256 ${listed:-(none)}, not the pinned $sha (packaging/sources.lock)" >&2
        return 1
    fi
    if ! dpkg --verify "$name" > /dev/null 2>&1; then
        echo "pinned: files of the installed $name differ from its package (dpkg --verify $name)" >&2
        return 1
    fi
}
