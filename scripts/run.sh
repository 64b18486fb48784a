#!/usr/bin/env bash
# Installs what is missing, builds the program (only the program: the tests
# and benchmarks are scripts/test.sh's), and starts it. Extra arguments go to
# the program (for example -rootfolder DIR or -mode ID).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVA_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
KESTROVA_BUILD_TARGETS=kestrova "$top/scripts/build.sh"
exec "$build/src/app/kestrova" "$@"
