# shellcheck shell=bash
# Sourced: our own changes to a JUCE release, kept as patches in cmake/juce-patches/VERSION/ and
# applied in name order (0001-…, 0002-…) to an unpacked copy of that release, never to a system one.
#   juce_patch_files VERSION     prints the patch files for VERSION, one a line, in the order applied
#   juce_patches_digest VERSION  prints a checksum of their names and contents (of none, too), for a
#                                build script to tell when a tree must be unpacked and patched anew
#   apply_juce_patches TREE VERSION
#                                applies each to the JUCE tree TREE (the folder holding modules/)
#                                and lists them in TREE/.vorl-patches ("SHA256  VERSION/NAME" a
#                                line), which cmake/Licences.cmake and scripts/buildinfo.sh read;
#                                fails with one line naming the first patch that does not apply
#                                whole (the tree is then half patched: unpack it again)
#   unpack_patched_juce TARBALL DIR
#                                unpacks a JUCE release tarball into DIR and patches it, again
#                                only when the tarball or the patch set differ from last time
#                                (DIR/.juce-source), and prints the tree's absolute path
vorl_juce_patches="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/juce-patches"

juce_patch_files() {
    local folder=$vorl_juce_patches/$1
    [ -d "$folder" ] || return 0
    find "$folder" -maxdepth 1 -type f -name '*.patch' | LC_ALL=C sort
}

juce_patches_digest() {
    local file
    juce_patch_files "$1" | while IFS= read -r file; do
        echo "$(basename "$file") $(sha256sum "$file" | cut -d' ' -f1)"
    done | sha256sum | cut -d' ' -f1
}

apply_juce_patches() {
    local tree=$1 version=$2 file name applied=""
    while IFS= read -r file; do
        name=$version/$(basename "$file")
        # Checked whole before anything is written, with no fuzz: a patch made for other lines
        # must not land somewhere else.
        if ! patch -d "$tree" -p1 --dry-run --batch --forward --fuzz=0 -r - < "$file" > /dev/null 2>&1; then
            echo "juce-patches: cmake/juce-patches/$name does not apply to $tree" >&2
            return 1
        fi
        patch -d "$tree" -p1 --batch --forward --fuzz=0 --silent -r - < "$file"
        applied+="$(sha256sum "$file" | cut -d' ' -f1)  $name"$'\n'
    done < <(juce_patch_files "$version")
    printf '%s' "$applied" > "$tree/.vorl-patches"
}

unpack_patched_juce() {
    local tarball=$1 dir=$2 top stamp
    [ -f "$tarball" ] || { echo "juce-patches: no JUCE tarball at $tarball" >&2; return 2; }
    mkdir -p "$dir"
    # The archive's top folder (sed reads the whole listing, so tar never writes into a closed pipe).
    top=$(tar -tzf "$tarball" | sed -n '1s|/.*||p')
    [ -n "$top" ] || { echo "juce-patches: $tarball holds no JUCE tree" >&2; return 2; }
    stamp="tarball $(sha256sum "$tarball" | cut -d' ' -f1), patches $(juce_patches_digest "${top#JUCE-}")"
    if [ ! -f "$dir/$top/CMakeLists.txt" ] || [ "$(cat "$dir/.juce-source" 2> /dev/null)" != "$stamp" ]; then
        rm -rf "${dir:?}/$top" "$dir/.juce-source" "$dir/.juce-tarball.sha256"
        tar -xzf "$tarball" -C "$dir"
        apply_juce_patches "$dir/$top" "${top#JUCE-}" || return 1
        echo "$stamp" > "$dir/.juce-source"
    fi
    (cd "$dir/$top" && pwd)
}
