#!/bin/bash
# Starts the program against the simulated controller on a pty of its own, so that a
# person can walk the wizard by hand: start page, search settings (pick the pty, 9600,
# even), search, device information, project, load. Without a display, run it as
#   xvfb-run -a scripts/run-simulated.sh
# The device is a Vesko-1b1 at address 12 that answers only at 9600 baud, even parity.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${QUORVEL_PROGRAM:-build/app/quorvel}

work=$(mktemp -d)
trap 'kill "${device_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
cat > "$work/script.json" <<'JSON'
[{"cmd": "identity", "hwType": 4610, "swType": 4, "version": 2, "build": 10,
  "uid": "00112233445566778899aabbccddeeff"},
 {"cmd": "block", "address": 0, "hex": "000c"}]
JSON

mkfifo "$work/control"
/usr/bin/python3 tests/fixtures/simdevice.py --pty --line 9600:E --any-unit \
    --script "$work/script.json" < "$work/control" > "$work/events" &
device_pid=$!
exec 3> "$work/control"   # keeps the device's control channel open

pty=""
for _ in $(seq 100); do
    pty=$(/usr/bin/python3 -c 'import json,sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("event") == "ready": print(e["pty"]); break' "$work/events" 2>/dev/null || true)
    [ -n "$pty" ] && break
    sleep 0.1
done
if [ -z "$pty" ]; then
    echo "the simulated device did not start" >&2
    exit 1
fi
echo "simulated controller on $pty"
QUORVEL_EXTRA_SERIAL_PORTS="$pty" "$program"
