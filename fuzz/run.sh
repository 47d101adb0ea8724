#!/bin/bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS in all, default 60). Exits non-zero on a finding, and leaves
# the crashing input and the log in <build>/fuzz.
#   fuzz/run.sh [build|run]   only builds, or only runs what was built; both by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUORVEL_BUILD_DIR:-build}/fuzz
seconds=${FUZZ_SECONDS:-60}
what=${1:-all}
case "$what" in
  all|build|run) ;;
  *) echo "usage: fuzz/run.sh [build|run]" >&2; exit 2 ;;
esac

# The checks of Qt's private API that the program's build made (same Qt, same compiler) are
# taken from it rather than compiled again (those it has no use for are passed unremarked).
# (Where it has not made them yet, as when both are configured at once, they are made here.)
if [ "$what" != run ]; then
  checks=()
  if [ -f "${QUORVEL_BUILD_DIR:-build}/CMakeCache.txt" ]; then
    mapfile -t checks < <(sed -n 's/^\(QUORVEL_CHECK_[^:]*\):INTERNAL=\(.*\)$/-D\1:INTERNAL=\2/p' \
      "${QUORVEL_BUILD_DIR:-build}/CMakeCache.txt")
  fi
  cmake -S fuzz -B "$build" -G Ninja --no-warn-unused-cli -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "${checks[@]}" >/dev/null
  cmake --build "$build" --parallel "$(nproc)" >/dev/null
fi
[ "$what" != build ] || exit 0

targets=(modbus_response_fuzzer vpacket_fuzzer cache_fuzzer dui_fuzzer script_fuzzer)
per_target=$(( seconds / ${#targets[@]} ))
for target in "${targets[@]}"; do
  work="$build/$target-corpus"
  mkdir -p "$work"
  log="$build/$target.log"
  # New inputs go to the work folder; the seeds in fuzz/corpus stay as committed.
  if ASAN_OPTIONS=quarantine_size_mb=64 "$build/$target" -max_total_time="$per_target" -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="$build/$target-" "$work" fuzz/corpus >"$log" 2>&1; then
    echo "fuzz: $target: $(grep -E '^Done|DONE' "$log" | tail -1)"
  else
    echo "fuzz: $target: FINDING (log: $log)" >&2
    tail -40 "$log" >&2
    exit 1
  fi
done
