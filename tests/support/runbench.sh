#!/bin/sh
# Runs a benchmark program (CTest label "bench") only when benchmarks are switched on with
# CLINOVA_BENCH=1 (as `CLINOVA_BENCH=1 bash scripts/test.sh` does); otherwise the test is
# reported as skipped, so a plain `ctest` never starts a run of minutes.
#   runbench.sh CACHE PROGRAM [ARGS...]
# CACHE is the benchmarks' practice cache of the user who configured the build (the test's own
# HOME is emptied before each run, and the practice takes minutes to make); CLINOVA_BENCH_CACHE
# set when ctest runs names another.
cache=$1
shift
if [ "${CLINOVA_BENCH:-}" = 1 ]; then
  CLINOVA_BENCH_CACHE=${CLINOVA_BENCH_CACHE:-$cache}
  export CLINOVA_BENCH_CACHE
  exec "$@"
fi
echo "benchmark left out: benchmarks run with CLINOVA_BENCH=1"
exit 77
