#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrova. Extra arguments go to
# the program (for example -rootfolder DIR or -mode ID).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVA_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "$build/src/app/kestrova" "$@"
