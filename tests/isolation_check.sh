#!/bin/sh
# The surroundings isolated.sh gives a test, checked from inside one:
#   isolation_check.sh <the test's folder>
# A home and a temporary folder of the test's own, empty at the start (a mark left by the
# previous run is gone), and, as root where namespaces can be made, a network with
# nothing but its own loopback.
set -u
folder=$1
fail() { echo "FAIL: $*"; exit 1; }

[ "$HOME" = "$folder/home" ] || fail "HOME is $HOME, not $folder/home"
[ -d "$HOME" ] && [ -w "$HOME" ] || fail "HOME $HOME is no folder to write to"
[ -z "$(ls -A "$HOME")" ] || fail "HOME holds what an earlier run left: $(ls -A "$HOME")"
case "${TMPDIR:-}" in
    /tmp/quorvel-test-*/tmp) ;;
    *) fail "TMPDIR is '${TMPDIR:-}', not a folder of the test's own" ;;
esac
[ -d "$TMPDIR" ] && [ -z "$(ls -A "$TMPDIR")" ] || fail "TMPDIR $TMPDIR is missing or not empty"
[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || fail "XDG_RUNTIME_DIR $XDG_RUNTIME_DIR is open to others"
touch "$HOME/mark" "$TMPDIR/mark"

if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 \
    && unshare --net -- ip link set lo up 2>/dev/null; then
    links=$(ip -o link show | awk -F': ' '{print $2}' | tr '\n' ' ')
    [ "$links" = "lo " ] || fail "the network is the machine's: $links"
    ip -o link show lo | grep -q "UP" || fail "loopback is down"
    echo "network: loopback of its own"
else
    echo "network: the machine's (no namespaces here)"
fi
echo "PASS"
