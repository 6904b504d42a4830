#!/bin/sh
# Runs a test program against the Galera cluster of scripts/galera.sh: the harness makes its
# databases on the first node (the installer's first rows take the keys 1 there: every node
# numbers new rows with its own offset), and the stations that the reliability tests start
# connect through the cluster's round-robin proxy, spread over the three nodes. Skips (77) when
# no cluster is configured; fails under CI, where scripts/test.sh starts one.
if [ -z "${CLINOVA_GALERA_PROXY_PORT:-}" ] || [ -z "${CLINOVA_GALERA_PORTS:-}" ]; then
  echo "no Galera cluster (CLINOVA_GALERA_*; scripts/galera.sh starts one)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
first=${CLINOVA_GALERA_PORTS%% *}
export CLINOVA_TEST_MYSQL_HOST="$CLINOVA_GALERA_HOST" CLINOVA_TEST_MYSQL_PORT="$first"
export CLINOVA_TEST_MYSQL_USER="$CLINOVA_GALERA_USER" CLINOVA_TEST_MYSQL_PASSWORD="$CLINOVA_GALERA_PASSWORD"
export CLINOVA_STATION_SPREAD_PORT="$CLINOVA_GALERA_PROXY_PORT"
exec "$@"
