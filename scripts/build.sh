#!/usr/bin/env bash
# Configures and builds Kestrova into build/ (or $KESTROVA_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVA_BUILD_DIR:-$top/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths relative to the checkout, so another clone reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}

if [[ ! -f "$build/build.ninja" ]]; then
    # Line tables only: enough for a backtrace with file and line, at half
    # the disk that full debug information takes.
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KESTROVA_BUILD_TYPE:-RelWithDebInfo}" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
