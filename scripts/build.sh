#!/bin/bash
# Configures and builds into ./build (or $QUORVEL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVEL_BUILD_DIR:-build}
# clang: the test files are mostly Qt headers, which it reads in two thirds of g++'s time
# (a clean build on two cores takes a minute and a half less); the fuzz build uses it too.
# QUORVEL_BENCH=OFF leaves the benchmark programs out (the CI runs none).
# "configure" or "compile" alone runs only that half (test.sh times them apart).
if [ "${1:-}" != compile ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DQUORVEL_BUILD_BENCH="${QUORVEL_BENCH:-ON}" >/dev/null
fi
if [ "${1:-}" != configure ]; then
    cmake --build "$build" --parallel "$(nproc)"
fi
