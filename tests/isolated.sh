#!/bin/sh
# Runs one test in surroundings of its own, made anew at every start, so that suites that
# run side by side (ctest -j, or the same suite of another build on the same machine) share
# nothing but the machine:
#   HOME            <folder>/home: settings, the suites' test-mode settings (~/.qttest),
#                   documents (the program's log), application data (caches)
#   TMPDIR          a short folder under /tmp (local sockets have short paths): the
#                   single-instance lock and socket, the log's notes, scratch files
#   XDG_RUNTIME_DIR beside it, private to the test
#   the network     as root, where unshare(1) and ip(8) allow it: a network namespace of
#                   the test's own with only loopback, so that the simulated devices on
#                   fixed loopback addresses and ports (the program dials Modbus TCP on 502)
#                   meet no other run's; elsewhere the machine's network, shared
#
#   isolated.sh <folder> <command> [arguments...]
#
# The command replaces this script (exec): a time-out of ctest ends the test itself.
set -eu

folder=$1
shift

rm -rf "$folder"
mkdir -p "$folder/home"
# The folder's own name, hashed, keeps the temporary paths short and apart.
short="/tmp/quorvel-test-$(printf '%s' "$folder" | cksum | cut -d' ' -f1)"
rm -rf "$short"
mkdir -p "$short/tmp" "$short/runtime"
chmod 755 "$short"
chmod 700 "$short/runtime"
printf '%s\n' "$short" > "$folder/tmpdir"

export HOME="$folder/home"
export TMPDIR="$short/tmp"
export XDG_RUNTIME_DIR="$short/runtime"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME

if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 \
    && unshare --net -- ip link set lo up 2>/dev/null; then
    exec unshare --net -- /bin/sh -c 'ip link set lo up && exec "$@"' isolated "$@"
fi
exec "$@"
