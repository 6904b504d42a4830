#!/usr/bin/env bash
# The README's test command: installs what is missing, builds, starts private MariaDB and
# PostgreSQL servers on 127.0.0.1 and a private CUPS scheduler on a socket, runs every test on
# the offscreen platform, stops the servers. Benchmarks (label bench) are left out; with
# CLINOVA_BENCH=1 only they run. Further arguments go to ctest.
#
# Then a second build folder (CLINOVA_ASAN_BUILD_DIR, default build-asan) builds the library,
# the programs and the tests with AddressSanitizer and UndefinedBehaviorSanitizer (-O1 -g, no
# recovery: the first error ends the program; build type "Sanitize", which adds no flags of its
# own) and runs the suite there too, so that a memory error or undefined behaviour fails the
# run. Left out there: the benchmarks, and the tests labelled "slow", which take too long under
# the sanitizers; the crash test runs fewer trials. Leak checking is off: Qt's plug-ins and the
# SQL drivers keep allocations until exit. CLINOVA_ASAN=0 skips it.
#
# Between the two, the tests labelled "galera" run on a three-node MariaDB Galera cluster on
# 127.0.0.1 with a round-robin proxy before it (scripts/galera.sh), stopped on every way out.
# CLINOVA_GALERA=0 skips them.
#
# CLINOVA_JOBS sets the build jobs and the tests run at once (default: the machine's cores). Each
# phase prints its time: build, sanitizer build, tests, Galera tests, sanitizer tests.
# The soak (label soak, tests/reliability/tst_soak.cpp: eight busy stations in rounds, a station
# killed in every round, merges, cash-ups and month ends) runs for CLINOVA_SOAK_SECONDS (default
# 150) per engine: SQLite, MariaDB and PostgreSQL one after the other in the normal run, started
# first; the Galera cluster, with a node killed in every round, in the galera run. Not under the
# sanitizers. A longer soak: CLINOVA_SOAK_SECONDS=1800 bash scripts/test.sh -L soak (the build's
# configuration takes the setting, for the tests' time limits).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CLINOVA_BUILD_DIR:-$here/build}
asan_build=${CLINOVA_ASAN_BUILD_DIR:-$here/build-asan}
asan=${CLINOVA_ASAN:-1}
jobs=${CLINOVA_JOBS:-$(nproc)}
[ "${CLINOVA_BENCH:-}" = 1 ] && asan=0
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# GCC's maybe-uninitialized analysis gives false reports on sanitized code (QFETCH values).
sanitize_warnings="-Wno-maybe-uninitialized"

bash "$here/scripts/install-deps.sh"

start=$(date +%s)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j"$jobs"
built=$(date +%s)
echo "build: $((built - start)) s"
if [ "$asan" = 1 ]; then
  cmake -S "$here" -B "$asan_build" -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS="$sanitize $sanitize_warnings -O1 -g" \
    -DCMAKE_C_FLAGS="$sanitize -O1 -g" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" >/dev/null
  cmake --build "$asan_build" -j"$jobs"
  echo "sanitizer build: $(( $(date +%s) - built )) s"
fi

# shellcheck source=servers.sh
source "$here/scripts/servers.sh"
work=$(mktemp -d /tmp/clinova-servers.XXXXXX)
chmod 755 "$work"
# shellcheck source=galera.sh
source "$here/scripts/galera.sh"
cleanup() {
  stop_galera_cluster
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
  selection=(-LE 'bench|galera' -j"$jobs")
fi
tested=$(date +%s)
(cd "$build" && ctest --output-on-failure "${selection[@]}" "$@")
rc=$?
echo "tests: $(( $(date +%s) - tested )) s"
if [ "${CLINOVA_BENCH:-}" != 1 ] && [ "${CLINOVA_GALERA:-1}" != 0 ]; then
  tested=$(date +%s)
  if start_galera_cluster "$work/galera"; then
    # One at a time: the eight-station run measures the cluster.
    (cd "$build" && ctest --output-on-failure -L galera -j1 "$@")
    galera_rc=$?
  else
    echo "galera: the cluster did not start" >&2
    galera_rc=1
  fi
  stop_galera_cluster
  echo "galera tests: $(( $(date +%s) - tested )) s"
  [ $rc -eq 0 ] && rc=$galera_rc
fi
if [ "$asan" = 1 ]; then
  tested=$(date +%s)
  (cd "$asan_build" &&
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 CLINOVA_CRASH_TRIALS=5 \
      ctest --output-on-failure -LE 'bench|slow|galera' -j"$jobs" "$@")
  asan_rc=$?
  echo "sanitizer tests: $(( $(date +%s) - tested )) s"
  [ $rc -eq 0 ] && rc=$asan_rc
fi
set -e
exit $rc
