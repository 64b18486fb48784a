#!/usr/bin/env bash
# scripts/run.sh as a user starts it, with stand-ins for cmake and dpkg-query
# that write down what they are asked: it builds the program alone (not
# the tests and benchmarks) and then starts it with the user's arguments.
# scripts/build.sh without targets still builds everything.
set -euo pipefail
top=${1:?usage: RunScriptTest.sh <checkout>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

cat > "$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >> "$FAKE_LOG"
if [[ "$1" == -S ]]; then
    mkdir -p "$KESTROVA_BUILD_DIR"
    touch "$KESTROVA_BUILD_DIR/build.ninja"
elif [[ "$1" == --build ]]; then
    mkdir -p "$KESTROVA_BUILD_DIR/src/app"
    printf '#!/usr/bin/env bash\necho "program started: $*"\n' > "$KESTROVA_BUILD_DIR/src/app/kestrova"
    chmod +x "$KESTROVA_BUILD_DIR/src/app/kestrova"
fi
FAKE
cat > "$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
printf 'install ok installed'
FAKE
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query"

fail() {
    echo "FAILED: $*" >&2
    echo "cmake was asked:" >&2
    cat "$FAKE_LOG" >&2 || true
    exit 1
}

export FAKE_LOG="$work/cmake.log"
export KESTROVA_BUILD_DIR="$work/build"
output=$(PATH="$work/bin:$PATH" "$top/scripts/run.sh" -mode playout -rootfolder "$work/root")

grep -q -- '^-S ' "$FAKE_LOG" || fail "a fresh build folder is not configured"
build_line=$(grep -- '^--build ' "$FAKE_LOG") || fail "nothing was built"
[[ $(wc -l <<< "$build_line") -eq 1 ]] || fail "more than one build"
[[ " $build_line " == *" --target kestrova "* ]] || fail "the build is not limited to the program: $build_line"
[[ "$output" == *"program started: -mode playout -rootfolder $work/root"* ]] ||
    fail "the program did not start with the arguments: $output"

# Everything, as scripts/test.sh builds it, when no target is named.
: > "$FAKE_LOG"
PATH="$work/bin:$PATH" "$top/scripts/build.sh" > /dev/null
build_line=$(grep -- '^--build ' "$FAKE_LOG") || fail "build.sh built nothing"
[[ "$build_line" != *--target* ]] || fail "build.sh without targets limits the build: $build_line"
echo "run.sh builds only the program"
