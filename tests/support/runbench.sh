#!/bin/sh
# Runs a benchmark program (CTest label "bench") only when benchmarks are switched on with
# CLINOVA_BENCH=1 (as `CLINOVA_BENCH=1 bash scripts/test.sh` does); otherwise the test is
# reported as skipped, so a plain `ctest` never starts a run of minutes.
if [ "${CLINOVA_BENCH:-}" = 1 ]; then
  exec "$@"
fi
echo "benchmark left out: benchmarks run with CLINOVA_BENCH=1"
exit 77
