#!/usr/bin/env bash
# Makes every release file of the version in CMakeLists.txt into dist/, from a committed tree:
#   vantrel-vorl_VERSION_amd64.deb            Debian and Ubuntu (the bundle in /usr/lib/vst3, vorl)
#   vantrel-vorl-VERSION-linux-x86_64.tar.gz  other Linux distributions (unpack into ~/.vst3)
#   vantrel-vorl-VERSION-win64-setup.exe      the Windows installer
#   vantrel-vorl-VERSION-win64.zip            the Windows module for copying by hand
#   vantrel-vorl-VERSION-buildinfo.txt        the versions of every tool and input they were made with
#   SHA256SUMS
# The Linux files hold the build the tests prove and install.sh installs (scripts/build.sh: JUCE
# 8.0.12 with our patches, the C++ runtime and expat linked in; build/, or VORL_BUILD_DIR), the
# Windows files the MinGW-w64 build the Windows tests use (build-windows, or
# VORL_WINDOWS_BUILD_DIR). Files are the same bytes wherever and whenever they are made from one
# commit: times come from SOURCE_DATE_EPOCH, the commit's time when it is unset.
#
# Usage: bash scripts/package.sh [--allow-dirty] [--version X.Y.Z --dist DIR]
#   --allow-dirty    package a tree with uncommitted changes (the files then match no commit)
#   --version X.Y.Z  for the upgrade tests: package this tree as another version, into --dist DIR,
#                    from the same build trees built as that version (only the files that carry
#                    the version compile again), which are built as their own version again after
# VORL_JUCE_ARCHIVE names JUCE 8.0.12's release archive (scripts/juce.sh).
# dist/ is replaced only once every file is made and checked; on any failure it is left as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "package: $*" >&2; exit 1; }

allow_dirty=0
test_version=""
dist_dir=dist
while [ $# -gt 0 ]; do
    case "$1" in
        --allow-dirty) allow_dirty=1 ;;
        --version) [ $# -ge 2 ] || fail "--version needs X.Y.Z"; test_version=$2; shift ;;
        --dist) [ $# -ge 2 ] || fail "--dist needs a folder"; dist_dir=$2; shift ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "package: unknown option '$1' (try --help)" >&2; exit 2 ;;
    esac
    shift
done

if [ -n "$test_version" ]; then
    [[ $test_version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version takes X.Y.Z, not '$test_version'"
    [ "$dist_dir" != dist ] || fail "--version needs --dist DIR: dist/ holds the release only"
fi
git rev-parse --is-inside-work-tree > /dev/null 2>&1 || fail "$root is not a git checkout: the packages need a commit"
if [ -n "$(git status --porcelain)" ]; then
    if [ $allow_dirty -eq 0 ]; then
        git status --short | head -n 10 >&2
        fail "the tree has uncommitted changes: commit them, or pass --allow-dirty (the packages would then match no commit)"
    fi
    echo "package: packaging a tree with uncommitted changes (--allow-dirty)"
fi

bash scripts/deps.sh windows package

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# Zip archives store local times: the same everywhere in UTC. Files and folders made from here on
# get the same modes whatever the caller's umask, and no tool's output depends on the caller's
# language.
export TZ=UTC
umask 022
export LC_ALL=C.UTF-8
unset LANGUAGE
version=$(sed -n 's/^project (VantrelVorl VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version found in CMakeLists.txt"
linux_build=${VORL_BUILD_DIR:-build}
windows_build=${VORL_WINDOWS_BUILD_DIR:-build-windows}
if [ -n "$test_version" ]; then
    # The same trees, built as that version: the version reaches only the files that print or
    # report it (plugin/Version.cpp, the format wrapper, the module's resources) and the factory
    # presets the plug-in writes, so that is all that compiles again; every other object is the one
    # the tests ran. When packaging ends, however it ends, the trees are built as their own
    # version again, which compiles the same few files back.
    own_version=$version
    version=$test_version
    export VORL_WINDOWS_BUILD_DIR=$windows_build
    rebuild_as_own_version() {
        local status=$?
        trap - EXIT
        echo "package: building $linux_build and $windows_build as $own_version again"
        VORL_VERSION= VORL_BUILD_DIR=$linux_build bash scripts/build.sh VantrelVorl_VST3 vorl vorl_presets > /dev/null \
            && VORL_VERSION= VORL_FACTORY_PRESETS=$(cd "$linux_build" && pwd)/presets VORL_WINDOWS_TARGETS=VantrelVorl_VST3 \
                bash scripts/build-windows.sh > /dev/null \
            || { echo "package: building the trees as $own_version again failed" >&2; status=1; }
        exit $status
    }
    trap rebuild_as_own_version EXIT
    # The installer holds the module and documents only: no need for the tool and tests.
    export VORL_VERSION=$version VORL_WINDOWS_TARGETS=VantrelVorl_VST3
fi
echo "package: version $version, commit $(git rev-parse --short HEAD), time $SOURCE_DATE_EPOCH"
bundle_name="Vantrel Vorl.vst3"

VORL_BUILD_DIR=$linux_build bash scripts/build.sh VantrelVorl_VST3 vorl vorl_presets \
    || fail "the Linux build failed"
# The factory presets are made by the Linux build's plug-in (a cross build cannot run its own);
# every package takes the same files.
VORL_FACTORY_PRESETS=$(cd "$linux_build" && pwd)/presets bash scripts/build-windows.sh || fail "the Windows build failed"

mkdir -p "$(dirname "$dist_dir")"
dist_dir=$(cd "$(dirname "$dist_dir")" && pwd)/$(basename "$dist_dir")
staging=$dist_dir.new
rm -rf "$staging"
mkdir -p "$staging/cpack"

bash scripts/check-portable.sh "$linux_build/VantrelVorl_artefacts/Release/VST3/$bundle_name" "$staging/portable" \
    || fail "the Linux module is not portable"

make_packages() {
    local build=$1 generator=$2
    cpack --config "$build/CPackConfig.cmake" -G "$generator" -B "$staging/cpack/$generator" > "$staging/cpack/$generator.log" 2>&1 \
        || { tail -n 30 "$staging/cpack/$generator.log" >&2; fail "CPack's $generator generator failed (log: $staging/cpack/$generator.log)"; }
}
make_packages "$linux_build" DEB
make_packages "$linux_build" TGZ
make_packages "$windows_build" NSIS
make_packages "$windows_build" ZIP

files=(
    "vantrel-vorl_${version}_amd64.deb"
    "vantrel-vorl-${version}-linux-x86_64.tar.gz"
    "vantrel-vorl-${version}-win64-setup.exe"
    "vantrel-vorl-${version}-win64.zip"
)
for file in "${files[@]}"; do
    found=$(find "$staging/cpack" -maxdepth 2 -name "$file" -print -quit)
    [ -n "$found" ] || fail "CPack made no $file"
    mv "$found" "$staging/$file"
done

# lintian: an error fails the run (its own exit status); warnings are shown.
lintian --tag-display-limit 0 "$staging/vantrel-vorl_${version}_amd64.deb" > "$staging/cpack/lintian.log" 2>&1 \
    || { cat "$staging/cpack/lintian.log" >&2; fail "lintian reports errors on the Debian package"; }
grep -v '^running with root privileges' "$staging/cpack/lintian.log" || true

# What the files were made with: the tools and every third-party input, by exact version.
buildinfo="vantrel-vorl-${version}-buildinfo.txt"
bash scripts/buildinfo.sh "$version" "$linux_build" "$windows_build" > "$staging/$buildinfo" || fail "could not write $buildinfo"
files+=("$buildinfo")

(cd "$staging" && sha256sum "${files[@]}" > SHA256SUMS)
rm -rf "$staging/cpack" "$staging/portable"
rm -rf "$dist_dir"
mv "$staging" "$dist_dir"
echo
echo "package: $dist_dir/"
(cd "$dist_dir" && ls -l "${files[@]}" SHA256SUMS && cat SHA256SUMS)
