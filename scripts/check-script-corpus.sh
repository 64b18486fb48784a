#!/bin/sh
# Compiles every script of the engine's corpus with the Free Pascal compiler
# in Delphi mode and checks that it prints the expected output, so the corpus
# stays plain Object Pascal. Needs fpc (not part of the build).
set -e
corpus="$(dirname "$0")/../tests/data/scripts/corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for script in "$corpus"/*.kvs; do
    name=$(basename "$script" .kvs)
    cp "$script" "$work/$name.pas"
    if ! (cd "$work" && fpc -Mdelphi -v0 "$name.pas" > "$name.log" 2>&1); then
        echo "$name: does not compile"; cat "$work/$name.log"; status=1; continue
    fi
    if ! "$work/$name" | cmp -s - "$corpus/$name.out"; then
        echo "$name: output differs"; status=1
    fi
done
exit $status
