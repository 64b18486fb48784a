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
    KESTROVA_BUILD_DIR="$sanitize_build" KESTROVA_BUILD_TYPE=Debug \
        "$top/scripts/build.sh" -DKESTROVA_SANITIZE=ON -DKESTROVA_BUILD_BENCHMARKS=OFF
    LSAN_OPTIONS="suppressions=$top/tests/lsan.supp" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$top/tests/ubsan.supp" \
        ctest --test-dir "$sanitize_build" --output-on-failure --parallel "$(nproc)" --timeout 300
fi
