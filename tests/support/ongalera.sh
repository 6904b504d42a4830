#!/bin/sh
# Runs a test program against the Galera cluster of scripts/galera.sh: the harness's MariaDB
# variables name the cluster's round-robin proxy, so the test's databases and its stations'
# connections land on the three nodes in turn. Skips (77) when no cluster is configured;
# fails under CI, where scripts/test.sh starts one.
if [ -z "${CLINOVA_GALERA_PROXY_PORT:-}" ]; then
  echo "no Galera cluster (CLINOVA_GALERA_*; scripts/galera.sh starts one)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
export CLINOVA_TEST_MYSQL_HOST="$CLINOVA_GALERA_HOST" CLINOVA_TEST_MYSQL_PORT="$CLINOVA_GALERA_PROXY_PORT"
export CLINOVA_TEST_MYSQL_USER="$CLINOVA_GALERA_USER" CLINOVA_TEST_MYSQL_PASSWORD="$CLINOVA_GALERA_PASSWORD"
exec "$@"
