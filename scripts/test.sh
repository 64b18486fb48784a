#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build, once more under AddressSanitizer, LeakSanitizer and UBSan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVA_BUILD_DIR:-$top/build}
sanitize_build=${KESTROVA_SANITIZE_BUILD_DIR:-$top/build-sanitize}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

# Widgets tests run without a display.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300

if [[ "${KESTROVA_SKIP_SANITIZE:-}" != 1 ]]; then
    # A CI run starts from a fresh clone and keeps nothing: the normal build's
    # gigabytes are given back before the sanitized one is made.
    if [[ "${CI:-}" == true && "$build" != "$sanitize_build" ]]; then
        rm -rf "$build"
    fi
    # Line tables are all the sanitizers' stack traces need; full debug
    # information would double the build's size on disk.
    KESTROVA_BUILD_DIR="$sanitize_build" KESTROVA_BUILD_TYPE=Debug \
        "$top/scripts/build.sh" -DKESTROVA_SANITIZE=ON -DKESTROVA_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_DEBUG=-g1
    LSAN_OPTIONS="suppressions=$top/tests/lsan.supp" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$top/tests/ubsan.supp" \
        ctest --test-dir "$sanitize_build" --output-on-failure --parallel "$(nproc)" --timeout 300
fi
