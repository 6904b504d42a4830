#!/usr/bin/env bash
# The README's test command: installs what is missing, builds, starts private MariaDB and
# PostgreSQL servers on 127.0.0.1 and a private CUPS scheduler on a socket, runs every test on
# the offscreen platform, stops the servers. Benchmarks (label bench) are left out; with
# CLINOVA_BENCH=1 only they run. Further arguments go to ctest.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CLINOVA_BUILD_DIR:-$here/build}

bash "$here/scripts/install-deps.sh"

start=$(date +%s)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
built=$(date +%s)
echo "build: $((built - start)) s"

# shellcheck source=servers.sh
source "$here/scripts/servers.sh"
work=$(mktemp -d /tmp/clinova-servers.XXXXXX)
chmod 755 "$work"
cleanup() {
  stop_test_servers
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
start_test_servers "$work"

export QT_QPA_PLATFORM=offscreen
set +e
if [ "${CLINOVA_BENCH:-}" = 1 ]; then
  selection=(-L bench --verbose -j1) # one at a time, so the figures are not disturbed
else
  selection=(-LE bench -j"$(nproc)")
fi
(cd "$build" && ctest --output-on-failure "${selection[@]}" "$@")
rc=$?
set -e
echo "tests: $(( $(date +%s) - built )) s"
exit $rc
