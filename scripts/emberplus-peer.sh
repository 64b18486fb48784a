#!/bin/sh
# Installs the npm package node-emberplus, the Ember+ provider the consumer
# tests talk to, into a folder of the build (never into the sources):
#     emberplus-peer.sh DIR
# Once it is there nothing is fetched again. When npm cannot reach its
# registry the reason is left in DIR/install-failed.txt and the script
# still succeeds: the tests that need the peer skip with that reason.
set -u
dir=${1:?usage: emberplus-peer.sh DIR}
version=3.0.8
mkdir -p "$dir" || exit 1
exec 9>"$dir/.lock"
flock 9
manifest="$dir/node_modules/node-emberplus/package.json"
if [ -f "$manifest" ] && grep -q "\"version\": \"$version\"" "$manifest"; then
    rm -f "$dir/install-failed.txt"
    exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
    echo "npm is not installed (Debian package npm)" >"$dir/install-failed.txt"
    exit 0
fi
log="$dir/npm-install.log"
if timeout 240 npm install --prefix "$dir" --no-audit --no-fund --no-save "node-emberplus@$version" >"$log" 2>&1 \
        && [ -f "$manifest" ]; then
    rm -f "$dir/install-failed.txt"
else
    { echo "npm could not install node-emberplus@$version (see $log):"; tail -n 5 "$log"; } >"$dir/install-failed.txt"
fi
exit 0
