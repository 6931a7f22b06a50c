#!/usr/bin/env bash
# Unpacks Debian's expat source into a folder (once) and prints the path of its CMake tree, for
# builds that link expat statically (the Windows module, the portable Linux bundle).
# Usage: expat-source.sh DEST_DIR
set -euo pipefail
cd "$(dirname "$0")/.."

source=$(bash scripts/debian-source.sh expat "$1")
# Debian's security fixes test `XML_DTD == 1`, as its autotools build defines it; expat's CMake
# configuration defines it empty. Defined as 1, both builds compile the same code.
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$source/expat/expat_config.h.cmake"
echo "$source/expat"
