#!/usr/bin/env bash
# Private MariaDB and PostgreSQL servers for the tests, on 127.0.0.1 with free ports and their
# own data folders under a temporary directory, and a private CUPS scheduler on a socket of its
# own there. Source this file, then call
#   start_test_servers DIR    (exports CLINOVA_TEST_MYSQL_*, CLINOVA_TEST_PGSQL_* and
#                              CLINOVA_TEST_CUPS_SERVER)
#   stop_test_servers
# A server that cannot be started is reported and left unset; the tests that need it then
# skip (or fail under CI=true).

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# Runs a command as the unprivileged owner of the server files when we are root.
as_owner() {
  local owner=$1; shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

# Runs the MariaDB server of the folder DIR/mariadb (data, port file) and waits until it answers.
launch_mariadb() {
  local dir=$1 owner=$2 bin=$3
  as_owner "$owner" "$bin" --no-defaults --datadir="$dir/data" --socket="$dir/run/mysqld.sock" \
    --pid-file="$dir/run/mysqld.pid" --port="$(cat "$dir/port")" --bind-address=127.0.0.1 --skip-name-resolve \
    --tmpdir="$dir/tmp" \
    --innodb-buffer-pool-size="$(cat "$dir/pool" 2>/dev/null || echo 64M)" \
    --innodb-log-file-size="$(cat "$dir/log_file" 2>/dev/null || echo 16M)" \
    --innodb-flush-log-at-trx-commit=0 \
    --sql-mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --log-error="$dir/error.log" >/dev/null 2>&1 &
  echo $! >"$dir/launcher.pid"
  local client
  client=$(command -v mariadb || command -v mysql)
  for _ in $(seq 1 100); do
    if "$client" --no-defaults -uroot --socket="$dir/run/mysqld.sock" -e 'SELECT 1' >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Stops the MariaDB server that start_mariadb BASE started (SIGTERM, then SIGKILL after 10 s).
stop_mariadb_in() {
  local dir=$1/mariadb
  local pid
  pid=$(cat "$dir/run/mysqld.pid" 2>/dev/null || cat "$dir/launcher.pid" 2>/dev/null)
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/run/mysqld.pid"
}

# Starts that server again on its port and data (a restart, for the tests of reconnection).
restart_mariadb_in() {
  local dir=$1/mariadb
  local bin
  bin=$(command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -1)
  local owner
  if [ "$(id -u)" -eq 0 ]; then owner=mysql; else owner=$(id -un); fi
  launch_mariadb "$dir" "$owner" "$bin"
}

start_mariadb() {
  local dir=$1/mariadb
  local bin
  bin=$(command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -1)
  local install
  install=$(command -v mariadb-install-db || command -v mysql_install_db)
  if [ -z "$bin" ] || [ -z "$install" ]; then
    echo "servers: MariaDB server not installed" >&2
    return 1
  fi
  # Each server keeps its temporary tables in a folder of its own: with the shared /tmp, another
  # server of the same run could remove an internal temporary table's file under a running query.
  mkdir -p "$dir/data" "$dir/run" "$dir/tmp"
  local owner=root
  if [ "$(id -u)" -eq 0 ]; then owner=mysql; chown -R mysql:mysql "$dir"; else owner=$(id -un); fi
  as_owner "$owner" env TMPDIR="$dir/tmp" "$install" --no-defaults --datadir="$dir/data" --auth-root-authentication-method=socket \
    --skip-test-db >"$dir/install.log" 2>&1 || { echo "servers: mariadb-install-db failed" >&2; cat "$dir/install.log" >&2; return 1; }
  # The tests' server is small. The benchmarks' holds the ten-year practice (about 1.8 GB of
  # data and indexes) in its buffer pool, as a clinic's server is set up (see the README).
  local pool=64M log_file=16M
  if [ "${CLINOVA_BENCH:-}" = 1 ]; then pool=${CLINOVA_BENCH_MARIADB_POOL:-3G}; log_file=512M; fi
  local port
  port=$(free_port)
  echo "$port" >"$dir/port"
  echo "$pool" >"$dir/pool"
  echo "$log_file" >"$dir/log_file"
  launch_mariadb "$dir" "$owner" "$bin"
  local client
  client=$(command -v mariadb || command -v mysql)
  local password
  password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  "$client" --no-defaults -uroot --socket="$dir/run/mysqld.sock" -e "
    CREATE USER 'clinova_test'@'127.0.0.1' IDENTIFIED BY '$password';
    CREATE USER 'clinova_test'@'localhost' IDENTIFIED BY '$password';
    GRANT ALL PRIVILEGES ON *.* TO 'clinova_test'@'127.0.0.1' WITH GRANT OPTION;
    GRANT ALL PRIVILEGES ON *.* TO 'clinova_test'@'localhost' WITH GRANT OPTION;
    FLUSH PRIVILEGES;" || { echo "servers: MariaDB did not start" >&2; cat "$dir/error.log" >&2; return 1; }
  export CLINOVA_TEST_MYSQL_HOST=127.0.0.1 CLINOVA_TEST_MYSQL_PORT=$port
  export CLINOVA_TEST_MYSQL_USER=clinova_test CLINOVA_TEST_MYSQL_PASSWORD=$password
  CLINOVA_MARIADB_DIR=$dir
  echo "servers: MariaDB on 127.0.0.1:$port"
}

start_postgres() {
  local dir=$1/postgres
  local bindir
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "servers: PostgreSQL server not installed" >&2
    return 1
  fi
  mkdir -p "$dir/data" "$dir/run"
  local owner
  if [ "$(id -u)" -eq 0 ]; then owner=postgres; chown -R postgres:postgres "$dir"; chmod 755 "$1"; else owner=$(id -un); fi
  local password
  password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  printf '%s\n' "$password" >"$dir/pwfile"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pwfile"
  as_owner "$owner" "$bindir/initdb" -D "$dir/data" -U clinova_test --pwfile="$dir/pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { echo "servers: initdb failed" >&2; cat "$dir/initdb.log" >&2; return 1; }
  rm -f "$dir/pwfile"
  local port
  port=$(free_port)
  as_owner "$owner" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir/run -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { echo "servers: PostgreSQL did not start" >&2; cat "$dir/server.log" >&2; return 1; }
  export CLINOVA_TEST_PGSQL_HOST=127.0.0.1 CLINOVA_TEST_PGSQL_PORT=$port
  export CLINOVA_TEST_PGSQL_USER=clinova_test CLINOVA_TEST_PGSQL_PASSWORD=$password
  CLINOVA_PG_DIR=$dir
  CLINOVA_PG_OWNER=$owner
  CLINOVA_PG_BIN=$bindir
  echo "servers: PostgreSQL on 127.0.0.1:$port"
}

# A CUPS scheduler that only the tests see: configuration, spool, cache, state and logs under
# DIR/cups, listening only on a socket there (no network port, no browsing, no web interface).
# Its programs folder holds the system's filters and backends and one of the tests' own:
# "clinovafile:/path" appends a job's bytes to an existing file. (The scheduler's own file:
# devices receive nothing from a single raw document: no filter runs for it and file: has no
# backend.)
start_cupsd() {
  local dir=$1/cups
  local bin
  bin=$(command -v cupsd || ls /usr/sbin/cupsd 2>/dev/null | head -1)
  if [ -z "$bin" ] || [ ! -d /usr/lib/cups ] || ! command -v lpstat >/dev/null; then
    echo "servers: CUPS scheduler not installed" >&2
    return 1
  fi
  mkdir -p "$dir/conf" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/run" "$dir/bin/backend"
  chmod 755 "$dir" "$dir/bin" "$dir/bin/backend"
  local sub
  for sub in filter daemon cgi-bin notifier monitor driver; do
    if [ -e "/usr/lib/cups/$sub" ]; then ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"; fi
  done
  for sub in /usr/lib/cups/backend/*; do
    if [ -e "$sub" ]; then ln -s "$sub" "$dir/bin/backend/"; fi
  done
  printf '%s\n' '#!/bin/sh' \
    '# Test backend: appends the bytes of each copy of a job to the existing file of the device URI.' \
    'if [ $# -eq 0 ]; then echo "file clinovafile \"Unknown\" \"Clinova test file device\""; exit 0; fi' \
    'target=${DEVICE_URI#clinovafile:}' \
    '[ -f "$target" ] || { echo "ERROR: no file $target" >&2; exit 1; }' \
    'copies=1; [ -n "$6" ] && copies=${4:-1}' \
    'i=0' \
    'while [ "$i" -lt "$copies" ]; do' \
    '  if [ -n "$6" ]; then cat -- "$6"; else cat; fi >>"$target" || exit 1' \
    '  i=$((i + 1))' \
    'done' >"$dir/bin/backend/clinovafile"
  chmod 700 "$dir/bin/backend/clinovafile"
  printf '%s\n' "Listen $dir/run/cups.sock" 'LogLevel warn' 'WebInterface No' 'Browsing No' \
    'BrowseLocalProtocols none' 'DefaultAuthType None' 'DefaultShared No' 'PreserveJobHistory No' \
    'PreserveJobFiles No' '<Location />' '  Order allow,deny' '  Allow all' '</Location>' \
    '<Policy default>' '  JobPrivateAccess all' '  JobPrivateValues none' '  SubscriptionPrivateAccess all' \
    '  SubscriptionPrivateValues none' '  <Limit All>' '    Order deny,allow' '    Allow all' '  </Limit>' \
    '</Policy>' >"$dir/conf/cupsd.conf"
  printf '%s\n' 'FileDevice Yes' "ServerRoot $dir/conf" "RequestRoot $dir/spool" "TempDir $dir/spool/tmp" \
    "CacheDir $dir/cache" "StateDir $dir/state" "ErrorLog $dir/log/error_log" "AccessLog $dir/log/access_log" \
    "PageLog $dir/log/page_log" "ServerBin $dir/bin" 'DataDir /usr/share/cups' >"$dir/conf/cups-files.conf"
  "$bin" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/stdout" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  CLINOVA_CUPSD_DIR=$dir
  local socket=$dir/run/cups.sock
  for _ in $(seq 1 100); do
    if [ -S "$socket" ] && CUPS_SERVER=$socket lpstat -r >/dev/null 2>&1; then
      export CLINOVA_TEST_CUPS_SERVER=$socket
      echo "servers: CUPS scheduler on $socket"
      return 0
    fi
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "servers: CUPS scheduler did not start" >&2
  cat "$dir/log/stdout" "$dir/log/error_log" >&2 2>/dev/null || true
  stop_cupsd
  return 1
}

stop_cupsd() {
  if [ -n "${CLINOVA_CUPSD_DIR:-}" ]; then
    local pid
    pid=$(cat "$CLINOVA_CUPSD_DIR/cupsd.pid" 2>/dev/null || true)
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    CLINOVA_CUPSD_DIR=
  fi
}

start_test_servers() {
  local base=$1
  mkdir -p "$base"
  start_mariadb "$base" || true
  start_postgres "$base" || true
  start_cupsd "$base" || true
}

stop_test_servers() {
  stop_cupsd
  if [ -n "${CLINOVA_PG_DIR:-}" ]; then
    as_owner "$CLINOVA_PG_OWNER" "$CLINOVA_PG_BIN/pg_ctl" -D "$CLINOVA_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
    CLINOVA_PG_DIR=
  fi
  if [ -n "${CLINOVA_MARIADB_DIR:-}" ]; then
    local pid
    pid=$(cat "$CLINOVA_MARIADB_DIR/run/mysqld.pid" 2>/dev/null || cat "$CLINOVA_MARIADB_DIR/launcher.pid" 2>/dev/null)
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    CLINOVA_MARIADB_DIR=
  fi
}
