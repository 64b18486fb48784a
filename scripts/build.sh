#!/usr/bin/env bash
# Configures and builds Kestrova into build/ (or $KESTROVA_BUILD_DIR).
# KESTROVA_BUILD_TARGETS (blank-separated) builds only those targets and
# what they need; without it everything is built, tests and benchmarks too.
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
targets=()
read -r -a targets <<< "${KESTROVA_BUILD_TARGETS:-}"
if ((${#targets[@]} > 0)); then
    cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
else
    cmake --build "$build" --parallel "$(nproc)"
fi
