# shellcheck shell=bash
# Sourced: the CMake options that choose the framework for a build tree. cmake/Juce.cmake decides
# which JUCE a build uses and patches it (cmake/juce-patches/); the scripts only say which kind and,
# for the release's JUCE 8, where a local copy of its archive is.
#   vorl_juce_options release   JUCE 8.0.12 from its release archive: VORL_JUCE_ARCHIVE, else
#                               ../shared/vendor/JUCE-8.0.12.tar.gz beside the checkout when it is
#                               there (none: the build downloads it)
#   vorl_juce_options debian    Debian's JUCE 7.0.5, a patched copy (the Windows framework)
# prints the options, one a line (mapfile -t options < <(vorl_juce_options release)).
vorl_checkout="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

vorl_juce_options() {
    case "$1" in
        release)
            echo "-DVORL_JUCE=release"
            local archive=${VORL_JUCE_ARCHIVE:-$vorl_checkout/../shared/vendor/JUCE-8.0.12.tar.gz}
            if [ -f "$archive" ]; then
                echo "-DVORL_JUCE_ARCHIVE=$(cd "$(dirname "$archive")" && pwd)/$(basename "$archive")"
            elif [ -n "${VORL_JUCE_ARCHIVE:-}" ]; then
                echo "juce: no JUCE archive at $VORL_JUCE_ARCHIVE" >&2
                return 2
            fi
            ;;
        debian) echo "-DVORL_JUCE=debian" ;;
        *) echo "juce: unknown kind '$1' (release, debian)" >&2; return 2 ;;
    esac
}
