#!/bin/sh
# Runs a program on its own virtual X server whose resources set Xft.dpi, as a desktop set to a
# scale does (144 dpi is 150 %, 192 dpi is 200 %). -noreset keeps the resources while no client is
# connected, between xrdb and the program.
#
#   at-dpi.sh DPI PROGRAM [ARG...]
set -eu
dpi=$1
shift
exec xvfb-run -a -s "-screen 0 3400x2200x24 -noreset" \
    sh -c 'printf "Xft.dpi: %s\n" "$0" | xrdb -nocpp -merge && exec "$@"' "$dpi" "$@"
