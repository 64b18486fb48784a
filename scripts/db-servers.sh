#!/usr/bin/env bash
# Throw-away database servers for the tests: a PostgreSQL 15 cluster and a
# MariaDB instance in a temporary folder, listening on free ports of
# 127.0.0.1 only, each with a login "kestrova" and a password made for this
# run. The packages' own clusters are not touched.
#
#   db-servers.sh start STATE-DIR   starts both, writes STATE-DIR/servers.env
#   db-servers.sh stop STATE-DIR    stops both and removes their files
#
# servers.env (readable by its owner only) holds KEY=VALUE lines:
# PG_PORT, PG_USER, PG_PASSWORD, MARIADB_PORT, MARIADB_USER, MARIADB_PASSWORD.
# As root the servers run as the packages' users postgres and mysql.
set -euo pipefail

pg_bin=/usr/lib/postgresql/15/bin
command=${1:-}
state_dir=${2:-}
[[ -n "$command" && -n "$state_dir" ]] || { echo "usage: $0 start|stop STATE-DIR" >&2; exit 2; }
env_file=$state_dir/servers.env

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

new_password() {
    # Hexadecimal digits only: the value travels in connection strings.
    python3 -c 'import secrets; print(secrets.token_hex(16))'
}

as_user() {
    local user=$1
    shift
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u "$user" -- "$@"
    else
        "$@"
    fi
}

stop_servers() {
    [[ -f "$env_file" ]] || return 0
    local data
    data=$(sed -n 's/^DATA_DIR=//p' "$env_file")
    if [[ -n "$data" && -d "$data" ]]; then
        if [[ -f "$data/pg/data/postmaster.pid" ]]; then
            as_user postgres "$pg_bin/pg_ctl" -D "$data/pg/data" -m immediate -w stop > /dev/null 2>&1 || true
        fi
        if [[ -f "$data/my/mariadb.pid" ]]; then
            local pid
            pid=$(cat "$data/my/mariadb.pid")
            kill "$pid" 2> /dev/null || true
            for _ in $(seq 1 300); do
                kill -0 "$pid" 2> /dev/null || break
                sleep 0.1
            done
            kill -9 "$pid" 2> /dev/null || true
        fi
        rm -rf "$data"
    fi
    rm -f "$env_file"
}

start_servers() {
    for program in "$pg_bin/initdb" "$pg_bin/pg_ctl" /usr/bin/mariadb-install-db /usr/sbin/mariadbd /usr/bin/mariadb; do
        [[ -x "$program" ]] || { echo "$program is missing: run scripts/install-deps.sh" >&2; exit 1; }
    done
    stop_servers
    mkdir -p "$state_dir"
    local data pg_user my_user socket_user
    data=$(mktemp -d /tmp/kestrova-db.XXXXXX)
    chmod 755 "$data"
    pg_user=postgres
    my_user=mysql
    socket_user=$(id -un)
    mkdir -p "$data/pg" "$data/my"
    if [[ $(id -u) -eq 0 ]]; then
        chown "$pg_user:" "$data/pg"
        chown "$my_user:" "$data/my"
    fi
    chmod 700 "$data/pg" "$data/my"

    local pg_port pg_password my_port my_password
    pg_password=$(new_password)
    my_password=$(new_password)
    # Written before the servers start, so stop finds them whatever fails.
    umask 077
    printf 'DATA_DIR=%s\n' "$data" > "$env_file"

    # PostgreSQL: the socket (trusted) only in the server's own folder; TCP
    # with the password.
    printf '%s\n' "$pg_password" > "$data/pg/password"
    [[ $(id -u) -eq 0 ]] && chown "$pg_user:" "$data/pg/password"
    as_user "$pg_user" "$pg_bin/initdb" -D "$data/pg/data" -U kestrova --pwfile="$data/pg/password" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C --no-sync > "$data/pg/initdb.log" 2>&1 ||
        { cat "$data/pg/initdb.log" >&2; exit 1; }
    rm -f "$data/pg/password"
    pg_port=$(free_port)
    as_user "$pg_user" "$pg_bin/pg_ctl" -D "$data/pg/data" -l "$data/pg/server.log" -w -t 120 \
        -o "-p $pg_port -k $data/pg -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300" start \
        > /dev/null || { cat "$data/pg/server.log" >&2; exit 1; }

    # MariaDB: the administrator logs in over the socket as this system user.
    local user_switch=()
    [[ $(id -u) -eq 0 ]] && user_switch=(--user="$my_user")
    mariadb-install-db --no-defaults --datadir="$data/my/data" "${user_switch[@]}" \
        --auth-root-authentication-method=socket --auth-root-socket-user="$socket_user" --skip-test-db \
        > "$data/my/install.log" 2>&1 || { cat "$data/my/install.log" >&2; exit 1; }
    my_port=$(free_port)
    # KESTROVA_MARIADB_BUFFER_POOL sizes InnoDB's cache (the server's own
    # default of 128 MiB otherwise): InnoDB reads past the system's cache.
    local pool_switch=()
    [[ -n "${KESTROVA_MARIADB_BUFFER_POOL:-}" ]] && pool_switch=(--innodb-buffer-pool-size="$KESTROVA_MARIADB_BUFFER_POOL")
    setsid nohup /usr/sbin/mariadbd --no-defaults --datadir="$data/my/data" "${user_switch[@]}" \
        --port="$my_port" --bind-address=127.0.0.1 --socket="$data/my/mariadb.sock" \
        --pid-file="$data/my/mariadb.pid" --skip-log-bin --innodb-flush-log-at-trx-commit=0 \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci --max-connections=300 \
        "${pool_switch[@]}" > "$data/my/server.log" 2>&1 < /dev/null &
    local ready=0
    for _ in $(seq 1 600); do
        if mariadb --no-defaults -S "$data/my/mariadb.sock" -u "$socket_user" -e 'SELECT 1' > /dev/null 2>&1; then
            ready=1
            break
        fi
        sleep 0.1
    done
    [[ $ready -eq 1 ]] || { cat "$data/my/server.log" >&2; exit 1; }
    mariadb --no-defaults -S "$data/my/mariadb.sock" -u "$socket_user" <<SQL
CREATE USER 'kestrova'@'127.0.0.1' IDENTIFIED BY '$my_password';
GRANT ALL PRIVILEGES ON *.* TO 'kestrova'@'127.0.0.1';
SQL

    cat >> "$env_file" <<ENV
PG_PORT=$pg_port
PG_USER=kestrova
PG_PASSWORD=$pg_password
MARIADB_PORT=$my_port
MARIADB_USER=kestrova
MARIADB_PASSWORD=$my_password
ENV
    echo "PostgreSQL on 127.0.0.1:$pg_port, MariaDB on 127.0.0.1:$my_port"
}

case "$command" in
start) start_servers ;;
stop) stop_servers ;;
*) echo "usage: $0 start|stop STATE-DIR" >&2; exit 2 ;;
esac
