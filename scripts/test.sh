#!/bin/bash
# Installs what is missing, builds, fuzzes the parsers of received data for a bounded time and runs
# every test through ctest, without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "test.sh: packages in place after ${SECONDS} s"
scripts/build.sh
echo "test.sh: built after ${SECONDS} s"
# The Modbus parsers, the discovery datagram, the cache files and the DUI description read under libFuzzer,
# bounded; a finding fails the run. It runs beside the tests, at a lower priority: the suites
# mostly wait on devices, time-outs and frames, and the fuzzing takes the time they leave.
fuzzlog=$(mktemp)
nice -n 10 fuzz/run.sh >"$fuzzlog" 2>&1 &
fuzzing=$!
export QT_QPA_PLATFORM=offscreen
# For the same reason a machine with few cores still runs four suites at a time.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
tests=0
(cd "${QUORVEL_BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@") || tests=$?
echo "test.sh: tested after ${SECONDS} s"
fuzzed=0
wait "$fuzzing" || fuzzed=$?
cat "$fuzzlog"
rm -f "$fuzzlog"
echo "test.sh: fuzzed after ${SECONDS} s"
[ "$fuzzed" = 0 ] || { echo "test.sh: the fuzzing failed" >&2; exit "$fuzzed"; }
exit "$tests"
