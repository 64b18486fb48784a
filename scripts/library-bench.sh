#!/usr/bin/env bash
# Runs bench/LibraryBench against SQLite and throw-away PostgreSQL and
# MariaDB servers (scripts/db-servers.sh), stopping them afterwards.
#
#   library-bench.sh [BUILD-DIR] [benchmark arguments...]
#
# KESTROVA_LIBRARY_BENCH_ITEMS sets the library size (1,000,000 by default).
# MariaDB gets a buffer pool of 2 GiB (KESTROVA_MARIADB_BUFFER_POOL): InnoDB
# reads past the system's cache, so a library of a million items in the
# server's default 128 MiB measures the disk, where PostgreSQL and SQLite
# read the system's cache.
set -euo pipefail
export KESTROVA_MARIADB_BUFFER_POOL=${KESTROVA_MARIADB_BUFFER_POOL:-2G}

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
binary=$build/bench/LibraryBench
[[ -x "$binary" ]] || { echo "$binary is missing: ninja -C $build LibraryBench" >&2; exit 1; }

state=$(mktemp -d /tmp/kestrova-library-bench.XXXXXX)
trap '"$here/db-servers.sh" stop "$state" > /dev/null 2>&1 || true; rm -rf "$state"' EXIT
"$here/db-servers.sh" start "$state"
KESTROVA_DB_SERVERS_FILE=$state/servers.env "$binary" "$@"
