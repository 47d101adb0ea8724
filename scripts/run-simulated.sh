#!/bin/bash
# Starts the program against the simulated controller, so that a person can walk the
# wizard by hand. Without a display, run it under Xvfb:
#   xvfb-run -a scripts/run-simulated.sh [--network]
# It builds the program first when build/app/quorvel is missing.
#
# By default the controller is on a pty of its own, which the script prints ("simulated
# controller on /dev/pts/N"): start page, search settings (pick that /dev/pts/N as the
# COM port, 9600, even), search, device information, project, load. It is a Vesko-1b1
# at address 12 that answers only at 9600 baud, even parity.
#
# With --network (root, iproute2) the program and the simulated network device run in
# network namespaces of their own (tests/fixtures/netns.sh): search settings
# "Ethernet", search, pairing (the password is "secret12"), device information,
# project, load. The device is the same Vesko-1b1 at 10.231.0.2.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${QUORVEL_PROGRAM:-build/app/quorvel}
network=false
[ "${1:-}" = "--network" ] && network=true
if [ ! -x "$program" ] && [ -z "${QUORVEL_PROGRAM:-}" ]; then
    scripts/install-deps.sh
    scripts/build.sh
fi

# One copy of the program runs per user and temporary folder: a start while one runs
# hands over to it and ends at once, and the running copy knows nothing of the simulated
# device. Its lock file names the program file (hashed) and the user, its first line the
# copy's process.
running_copy() {
    local id lock pid
    id=$(printf '%s' "$(realpath "$program")" | sha1sum | cut -c1-12)
    lock="${TMPDIR:-/tmp}/quorvel-si-$id-$(id -u).lock"
    [ -f "$lock" ] || return 1
    pid=$(head -n 1 "$lock" 2>/dev/null || true)
    [ -n "$pid" ] && [ -d "/proc/$pid" ] && echo "$pid"
}
if pid=$(running_copy); then
    echo "a copy of the program already runs for this user (process $pid): a start now would only" \
         "bring its window to the front and end at once. Close that copy, then run this script again." >&2
    exit 1
fi

work=$(mktemp -d)
prefix="qv$$"
cleanup() {
    kill "${device_pid:-0}" 2>/dev/null || true
    if $network; then bash tests/fixtures/netns.sh down "$prefix"; fi
    rm -rf "$work"
}
trap cleanup EXIT
identity='{"cmd": "identity", "hwType": 4610, "swType": 4, "version": 2, "build": 10,
  "uid": "00112233445566778899aabbccddeeff"}'
echo "[$identity, {\"cmd\": \"block\", \"address\": 0, \"hex\": \"000c\"}]" > "$work/script.json"

mkfifo "$work/control"
if $network; then
    bash tests/fixtures/netns.sh up "$prefix"
    ip netns exec "${prefix}b" /usr/bin/python3 tests/fixtures/netdevice.py serve --ip 10.231.0.2 \
        --web-password secret12 --command "$identity" < "$work/control" > "$work/events" &
else
    /usr/bin/python3 tests/fixtures/simdevice.py --pty --line 9600:E --any-unit \
        --script "$work/script.json" < "$work/control" > "$work/events" &
fi
device_pid=$!
exec 3> "$work/control"   # keeps the device's control channel open

ready=""
for _ in $(seq 100); do
    ready=$(/usr/bin/python3 -c 'import json,sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("event") == "ready": print(e.get("pty") or e["tcp"][0]); break' "$work/events" 2>/dev/null || true)
    [ -n "$ready" ] && break
    sleep 0.1
done
if [ -z "$ready" ]; then
    echo "the simulated device did not start" >&2
    exit 1
fi
if $network; then
    echo "simulated network device at 10.231.0.2; its master password for pairing is secret12"
else
    echo "simulated controller on $ready: choose it as the COM port in the search settings"
fi
if $network; then
    ip netns exec "${prefix}a" "$program"
else
    QUORVEL_EXTRA_SERIAL_PORTS="$ready" "$program"
fi
