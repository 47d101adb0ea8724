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
# bounded; a finding fails the run.
fuzz/run.sh
echo "test.sh: fuzzed after ${SECONDS} s"
export QT_QPA_PLATFORM=offscreen
cd "${QUORVEL_BUILD_DIR:-build}"
# Most suites spend their time waiting on devices, time-outs and frames, not on a core:
# a machine with few cores still runs four at a time.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@"
