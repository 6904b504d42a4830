#!/usr/bin/env bash
# A three-node MariaDB Galera cluster on 127.0.0.1 for the tests, every node with its own ports
# and data folder under DIR, state transfer by rsync, and a round-robin TCP proxy (haproxy) on
# loopback in front of the three nodes, as a practice group with several sites would run it.
# Source this file, then call
#   start_galera_cluster DIR   (exports CLINOVA_GALERA_HOST, CLINOVA_GALERA_PORTS (three node
#                               ports, blank-separated), CLINOVA_GALERA_PROXY_PORT,
#                               CLINOVA_GALERA_USER, CLINOVA_GALERA_PASSWORD, CLINOVA_GALERA_DIR)
#   stop_galera_cluster        (stops the proxy and every node; safe to call twice)
# or run it: `bash scripts/galera.sh start-node DIR N` starts node N (1 to 3) of the cluster in
# DIR again after it was killed (it rejoins by incremental or full state transfer);
# `bash scripts/galera.sh node-pid DIR N` prints its process id.
# Needs the Debian packages mariadb-server, galera-4, rsync and haproxy (scripts/install-deps.sh).

galera_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=servers.sh
source "$galera_here/servers.sh"

galera_provider=/usr/lib/galera/libgalera_smm.so

# Writes the option file of node N (ports from DIR/ports) and prints its path.
galera_node_config() {
  local dir=$1 n=$2
  # shellcheck disable=SC1091
  source "$dir/ports"
  local node=$dir/node$n
  local port_var=port$n gport_var=gport$n ist_var=ist$n sst_var=sst$n
  cat >"$node/my.cnf" <<EOF
[mysqld]
datadir=$node/data
socket=$node/run/mysqld.sock
pid-file=$node/run/mysqld.pid
tmpdir=$node/tmp
log-error=$node/error.log
port=${!port_var}
bind-address=127.0.0.1
skip-name-resolve
innodb-buffer-pool-size=64M
innodb-log-file-size=16M
innodb-flush-log-at-trx-commit=0
innodb-autoinc-lock-mode=2
default-storage-engine=InnoDB
binlog-format=ROW
sql-mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
wsrep-on=ON
wsrep-provider=$galera_provider
wsrep-cluster-name=clinova_test
wsrep-cluster-address=gcomm://127.0.0.1:$gport1,127.0.0.1:$gport2,127.0.0.1:$gport3
wsrep-node-name=node$n
wsrep-node-address=127.0.0.1:${!gport_var}
wsrep-node-incoming-address=127.0.0.1:${!port_var}
wsrep-sst-method=rsync
wsrep-sst-receive-address=127.0.0.1:${!sst_var}
wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:${!gport_var};ist.recv_addr=127.0.0.1:${!ist_var};gcache.size=64M
# Reads see every write committed anywhere in the cluster before them.
wsrep-sync-wait=1
EOF
  echo "$node/my.cnf"
}

galera_client() {
  command -v mariadb || command -v mysql
}

# Waits until node N answers and is synced with the cluster (wsrep_local_state 4).
galera_wait_synced() {
  local dir=$1 n=$2 tries=${3:-300}
  local client
  client=$(galera_client)
  for _ in $(seq 1 "$tries"); do
    local state
    state=$("$client" --no-defaults -uroot --socket="$dir/node$n/run/mysqld.sock" -N -e \
      "SHOW STATUS LIKE 'wsrep_local_state'" 2>/dev/null | awk '{print $2}' || true)
    [ "$state" = 4 ] && return 0
    if ! kill -0 "$(cat "$dir/node$n/launcher.pid" 2>/dev/null)" 2>/dev/null; then
      break
    fi
    sleep 0.2
  done
  echo "galera: node $n did not join the cluster" >&2
  tail -30 "$dir/node$n/error.log" >&2 2>/dev/null || true
  return 1
}

# Starts node N of the cluster in DIR (its data folder must exist); --wsrep-new-cluster as the
# second argument bootstraps a new cluster from it.
galera_start_node() {
  local dir=$1 n=$2 bootstrap=${3:-}
  local bin
  bin=$(command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -1)
  local owner=root
  if [ "$(id -u)" -eq 0 ]; then owner=mysql; chown -R mysql:mysql "$dir/node$n"; else owner=$(id -un); fi
  local config
  config=$(galera_node_config "$dir" "$n")
  # A node that was killed left its state file marked unsafe to bootstrap; it rejoins, never
  # bootstraps, so that mark does not matter.
  as_owner "$owner" "$bin" --defaults-file="$config" $bootstrap >>"$dir/node$n/stdout.log" 2>&1 &
  echo $! >"$dir/node$n/launcher.pid"
  galera_wait_synced "$dir" "$n"
}

galera_node_pid() {
  local dir=$1 n=$2
  cat "$dir/node$n/run/mysqld.pid" 2>/dev/null || cat "$dir/node$n/launcher.pid" 2>/dev/null
}

start_galera_cluster() {
  local dir=$1
  local bin install
  bin=$(command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -1)
  install=$(command -v mariadb-install-db || command -v mysql_install_db)
  if [ -z "$bin" ] || [ -z "$install" ] || [ ! -f "$galera_provider" ] || ! command -v rsync >/dev/null; then
    echo "galera: MariaDB server, galera-4 or rsync not installed" >&2
    return 1
  fi
  mkdir -p "$dir"
  chmod 755 "$dir"
  CLINOVA_GALERA_DIR=$dir
  {
    for n in 1 2 3; do
      echo "port$n=$(free_port)"
      echo "gport$n=$(free_port)"
      echo "ist$n=$(free_port)"
      echo "sst$n=$(free_port)"
    done
    echo "proxy=$(free_port)"
  } >"$dir/ports"
  local owner=root
  [ "$(id -u)" -eq 0 ] && owner=mysql
  [ "$(id -u)" -eq 0 ] || owner=$(id -un)
  for n in 1 2 3; do
    mkdir -p "$dir/node$n/data" "$dir/node$n/run" "$dir/node$n/tmp"
    [ "$(id -u)" -eq 0 ] && chown -R mysql:mysql "$dir/node$n"
  done
  # Only the first node needs system tables: the others receive all of its data by rsync.
  as_owner "$owner" env TMPDIR="$dir/node1/tmp" "$install" --no-defaults --datadir="$dir/node1/data" --auth-root-authentication-method=socket \
    --skip-test-db >"$dir/node1/install.log" 2>&1 || { echo "galera: mariadb-install-db failed" >&2; cat "$dir/node1/install.log" >&2; return 1; }
  galera_start_node "$dir" 1 --wsrep-new-cluster || return 1
  local client password
  client=$(galera_client)
  password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  "$client" --no-defaults -uroot --socket="$dir/node1/run/mysqld.sock" -e "
    CREATE USER 'clinova_test'@'127.0.0.1' IDENTIFIED BY '$password';
    CREATE USER 'clinova_test'@'localhost' IDENTIFIED BY '$password';
    GRANT ALL PRIVILEGES ON *.* TO 'clinova_test'@'127.0.0.1' WITH GRANT OPTION;
    GRANT ALL PRIVILEGES ON *.* TO 'clinova_test'@'localhost' WITH GRANT OPTION;" \
    || { echo "galera: the test account could not be made" >&2; return 1; }
  galera_start_node "$dir" 2 || return 1
  galera_start_node "$dir" 3 || return 1
  # shellcheck disable=SC1091
  source "$dir/ports"
  galera_start_proxy "$dir" || return 1
  export CLINOVA_GALERA_HOST=127.0.0.1 CLINOVA_GALERA_PORTS="$port1 $port2 $port3" CLINOVA_GALERA_PROXY_PORT=$proxy
  export CLINOVA_GALERA_USER=clinova_test CLINOVA_GALERA_PASSWORD=$password CLINOVA_GALERA_DIR=$dir
  echo "galera: nodes on 127.0.0.1:$port1, :$port2, :$port3; round-robin proxy on 127.0.0.1:$proxy"
}

# haproxy in TCP mode: each new connection goes to the next node that is up (health check every
# half second; a refused connection is sent to another node at once).
galera_start_proxy() {
  local dir=$1
  # shellcheck disable=SC1091
  source "$dir/ports"
  if ! command -v haproxy >/dev/null; then
    echo "galera: haproxy not installed" >&2
    return 1
  fi
  cat >"$dir/haproxy.cfg" <<EOF
global
  maxconn 512
defaults
  mode tcp
  timeout connect 2s
  timeout client 8h
  timeout server 8h
  retries 3
  option redispatch
listen galera
  bind 127.0.0.1:$proxy
  balance roundrobin
  default-server inter 500ms rise 2 fall 1
  server node1 127.0.0.1:$port1 check
  server node2 127.0.0.1:$port2 check
  server node3 127.0.0.1:$port3 check
EOF
  haproxy -f "$dir/haproxy.cfg" -db >"$dir/haproxy.log" 2>&1 &
  echo $! >"$dir/haproxy.pid"
  for _ in $(seq 1 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$proxy") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "galera: haproxy did not start" >&2
  cat "$dir/haproxy.log" >&2
  return 1
}

galera_stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
}

stop_galera_cluster() {
  local dir=${CLINOVA_GALERA_DIR:-}
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  galera_stop_pid "$(cat "$dir/haproxy.pid" 2>/dev/null)"
  local n
  for n in 3 2 1; do
    galera_stop_pid "$(galera_node_pid "$dir" "$n")"
    # The launcher (runuser) ends with the server.
    galera_stop_pid "$(cat "$dir/node$n/launcher.pid" 2>/dev/null)"
  done
  CLINOVA_GALERA_DIR=
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    start-node) galera_start_node "$2" "$3" ;;
    node-pid) galera_node_pid "$2" "$3" ;;
    *) echo "usage: galera.sh start-node DIR N | node-pid DIR N (or source it)" >&2; exit 2 ;;
  esac
fi
