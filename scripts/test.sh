#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build, once more under AddressSanitizer, LeakSanitizer and UBSan
# (KESTROVA_SKIP_SANITIZE=1 leaves it out), and the audio, playout, cartwall
# and remote tests (the console remotes too) under ThreadSanitizer
# (KESTROVA_TSAN=0 leaves them out).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVA_BUILD_DIR:-$top/build}
sanitize_build=${KESTROVA_SANITIZE_BUILD_DIR:-$top/build-sanitize}
tsan_build=${KESTROVA_TSAN_BUILD_DIR:-$top/build-tsan}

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

if [[ "${KESTROVA_TSAN:-1}" != 0 ]]; then
    if [[ "${CI:-}" == true && "$sanitize_build" != "$tsan_build" ]]; then
        rm -rf "$build" "$sanitize_build"
    fi
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
    tsan_targets=(BassAudioTests PlayoutTests CartwallTests RemotesTests DHDTests
                  AxiaTests LWCPTests WheatNetTests AxelTechTests EmberPlusTests SASTests)
    # The MIDI remotes on their JACK thread, the AEQ datagrams, the D-MAX's script sends.
    tsan_targets+=(RodecasterTests AEQTests DMAXTests)
    tsan_targets+=(AuronTests)
    # The vendor-library remotes, whose libraries call back on threads of their own.
    tsan_targets+=(AirenceTests AirliteTests MambaNetTests)
    if [[ ! -f "$tsan_build/build.ninja" ]]; then
        cmake -S "$top" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
            -DKESTROVA_THREAD_SANITIZE=ON -DKESTROVA_BUILD_BENCHMARKS=OFF
    fi
    cmake --build "$tsan_build" --parallel "$(nproc)" --target "${tsan_targets[@]}"
    # The binaries run side by side, each test after the other inside
    # its binary (a sanitized process per test would cost more than the
    # tests). Tests fork helper programs (sox, servers) whose children start
    # no threads.
    export TSAN_OPTIONS="die_after_fork=0 second_deadlock_stack=1 suppressions=$top/tests/tsan.supp"
    # Tests left out here: Qt splits some of its own work (smooth image
    # scaling, a modal dialog's start) over Qt's pooled threads, whose
    # hand-offs (Qt's semaphores, built without the sanitizer) the sanitizer
    # cannot see; the album art upload scales a picture and the logic picker
    # opens a dialog. Their own work runs under ASan and in the normal run.
    declare -A tsan_filters=(
        [DHDTests]="--gtest_filter=-DHDRESTLogInterfaceTest.AlbumArtIsUploadedAsASquarePNG:DHDRemoteDialogPagesTest.LogicFieldsPickFromTheLogicIDs"
    )
    pids=()
    for target in "${tsan_targets[@]}"; do
        binary=$(find "$tsan_build/tests" -type f -name "$target" -perm -u+x | head -n 1)
        (cd "$(dirname "$binary")" && "$binary" ${tsan_filters[$target]:-}) &
        pids+=($!)
    done
    failed=0
    for index in "${!pids[@]}"; do
        if ! wait "${pids[$index]}"; then
            echo "ThreadSanitizer run: ${tsan_targets[$index]} failed" >&2
            failed=1
        fi
    done
    exit "$failed"
fi
