#!/bin/bash
# Installs what is missing, builds, fuzzes the parsers of received data for a bounded time and runs
# every test through ctest, without a display. Arguments go to ctest.
#
# --check-build (first) or QUORVEL_CHECK_BUILD=1 adds a check build: every file that the build
# and the fuzz build compile in batches, or over the tests' precompiled header, is compiled
# once more alone, in a tree of its own, so that an include a file misses, which its batch or
# the header gave it, cannot hide. It takes longer than the build itself, so it runs only on
# request.
set -euo pipefail
cd "$(dirname "$0")/.."
check_build=${QUORVEL_CHECK_BUILD:-0}
if [ "${1:-}" = --check-build ]; then
    check_build=1
    shift
fi
# The time of each step, printed again at the end.
steps=()
step() {
    steps+=("$(printf '%-34s %5d s' "$1" $((SECONDS - ${last:-0})))")
    last=$SECONDS
    echo "test.sh: $1 after ${SECONDS} s"
}
scripts/install-deps.sh
step "packages in place"
# The Modbus parsers, the discovery datagram, the cache files and the DUI description read under
# libFuzzer, bounded; a finding fails the run. The fuzz targets are built from the start, on
# what the program's configure run and build leave idle (the configure run a core, the build's
# last links another), and then, at a lower priority, beside the tests, which mostly wait on
# devices, time-outs and frames; they run once the build is done, on the time the tests leave.
fuzzlog=$(mktemp)
built="$fuzzlog.built"
setsid chrt --idle 0 nice -n 10 bash -c 'fuzz/run.sh build || exit
    while [ ! -e "$1" ]; do sleep 1; done
    exec fuzz/run.sh run' fuzzing "$built" >"$fuzzlog" 2>&1 &
fuzzing=$!
# Where the build or anything else fails first, the fuzzing stops with the script.
trap 'kill -- -"$fuzzing" 2>/dev/null || true; rm -f "$fuzzlog" "$built"' EXIT
# No test runs a benchmark program: the check build compiles them.
QUORVEL_BENCH=OFF scripts/build.sh configure
step "configured"
QUORVEL_BENCH=OFF scripts/build.sh compile
step "built"
if [ "$check_build" = 1 ]; then
    check="${QUORVEL_BUILD_DIR:-build}-check"
    cmake -S . -B "$check" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_UNITY_BUILD=OFF >/dev/null
    cmake --build "$check" --parallel "$(nproc)" --target quorvel_check_targets
    cmake -S fuzz -B "$check/fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVEL_UNITY_BUILD=OFF >/dev/null
    cmake --build "$check/fuzz" --parallel "$(nproc)"
    step "every batched file built alone (${check})"
fi
touch "$built"
# From idle time only to a share of its own: twice, for what the first pass saw being started.
for pass in 1 2; do
    for pid in $(pgrep -g "$fuzzing" || true); do
        chrt --other -p 0 "$pid" >/dev/null 2>&1 || true
    done
done
export QT_QPA_PLATFORM=offscreen
# A busy suite takes two of ctest's slots, a waiting one one (tests/CMakeLists.txt), and there
# are three slots a core, for no less than four cores: even a busy suite keeps a core busy only
# a third to a half of its time (pages wait on frames, pictures on the display). On two cores
# that took the tests from 544 to 444 s; four slots a core stretched the longest suites again.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
tests=0
(cd "${QUORVEL_BUILD_DIR:-build}" && ctest --output-on-failure --parallel $((3 * jobs)) --timeout 600 "$@") || tests=$?
step "tested"
fuzzed=0
wait "$fuzzing" || fuzzed=$?
cat "$fuzzlog"
step "fuzzed (beside the tests)"
echo "test.sh: the time of each step:"
printf '  %s\n' "${steps[@]}"
printf '  %-34s %5d s\n' "in all" "$SECONDS"
# Where a suite failed, what its checks said, last, where a log cut to its end still shows it.
if [ "$tests" != 0 ]; then
    echo "test.sh: the checks that failed:"
    awk '/^(FAIL!|XPASS|QFATAL)/ { print; failed = 1; next } failed && /^   Loc: / { print } { failed = 0 }' \
        "${QUORVEL_BUILD_DIR:-build}/Testing/Temporary/LastTest.log" 2>/dev/null | cut -c1-300 | tail -n 24 || true
fi
[ "$fuzzed" = 0 ] || { echo "test.sh: the fuzzing failed" >&2; exit "$fuzzed"; }
exit "$tests"
