#!/usr/bin/env bash
# For developers: keeps the private test servers running between test runs.
#   scripts/dev-servers.sh start   starts them and writes /tmp/clinova-dev-servers.env
#   scripts/dev-servers.sh stop
# The test harness reads that file when the CLINOVA_TEST_* variables are not set (never under CI).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/servers.sh"
work=/tmp/clinova-dev-servers
envfile=/tmp/clinova-dev-servers.env
case "${1:-start}" in
  start)
    rm -rf "$work"; mkdir -p "$work"; chmod 755 "$work"
    start_test_servers "$work"
    (umask 077; env | grep '^CLINOVA_TEST_' >"$envfile")
    printf 'CLINOVA_MARIADB_DIR=%s\nCLINOVA_PG_DIR=%s\nCLINOVA_PG_OWNER=%s\nCLINOVA_PG_BIN=%s\nCLINOVA_CUPSD_DIR=%s\n' \
      "${CLINOVA_MARIADB_DIR:-}" "${CLINOVA_PG_DIR:-}" "${CLINOVA_PG_OWNER:-}" "${CLINOVA_PG_BIN:-}" \
      "${CLINOVA_CUPSD_DIR:-}" >"$work/state"
    ;;
  stop)
    [ -f "$work/state" ] && source "$work/state"
    stop_test_servers
    rm -f "$envfile"
    ;;
esac
