#!/bin/bash
# Installs what is missing, builds, fuzzes the Modbus parsers for a bounded time and runs
# every test through ctest, without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# The Modbus parsers under libFuzzer for about a minute; a finding fails the run.
fuzz/run.sh
export QT_QPA_PLATFORM=offscreen
cd "${QUORVEL_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
