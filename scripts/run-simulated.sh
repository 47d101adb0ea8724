#!/bin/bash
# Starts the program against a simulated device, so that a person can walk the wizard by
# hand. Without a display, run it under Xvfb:
#   xvfb-run -a scripts/run-simulated.sh [--model NAME] [--network]
# It builds the program first when build/app/quorvel is missing.
#
# --model NAME makes the simulated device one of the models the program has pages for
# (--list names them; the default is "dui"). Each is a controller on a pty of its own,
# which the script prints ("simulated controller on /dev/pts/N"): start page, search
# settings (pick that /dev/pts/N as the COM port, 9600, even), search, device information,
# project, then "Конфигурирование контроллера" for the model's own pages or "Загрузка
# проекта" for a load. The controller is at address 12 and answers only at 9600 baud, even
# parity. A standard project loaded into it is kept: the next search shows its version.
#
# With --network (root, iproute2) the program and the simulated network device run in
# network namespaces of their own (tests/fixtures/netns.sh): search settings "Ethernet",
# search, pairing (the password is "secret12"), device information, project, load. The
# device is the chosen model at 10.231.0.2.
#
# With --device-only only the simulated device starts; the script prints where it answers
# and keeps it running until it is stopped (Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${QUORVEL_PROGRAM:-build/app/quorvel}
network=false
device_only=false
model=dui

# name|caption|hardware type|firmware version|firmware build|program id|program version|build
models='dui|Vesko-1b1 with a DUI description of its own|4610|2|10|5a0c6e1f2b3d4c5e8f9a0b1c2d3e4f50|1|0
hvac|Vesko-1b1 running the standard HVAC project|4610|2|10|ca734696f9b846c8a78ff37a5f91ae62|4|0
selvo|Selvo|4096|3|9|368eea9cbfb943308168c20dcf3b311a|2|3
selka|Selka|4129|3|9|77c675efb3234842ac479c8486b7f8b1|1|0
selmo|Selmo|4145|3|9|78b985f8ed2e44239d038d9a1f0e51bf|2|3
pirra|Pirra|512|1|0|6d1b2c3a4f5e6d7c8b9a0f1e2d3c4b5a|1|0
gavro|Gavro|769|1|0|7e2c3d4b5a6f7e8d9c0b1a2f3e4d5c6b|1|0
pelna|Pelno-02 panel running the standard Pelna project|12544|5|95|c21d14c83c564a8b950e0bb5e78bec97|4|12
aerix|Aerix Wi-Fi controller (network only)|1200|1|51|00000000000000000000000000000000|0|0'

usage() {
    echo "usage: $0 [--model NAME] [--network] [--device-only] [--list]" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
        --network) network=true ;;
        --device-only) device_only=true ;;
        --model) [ $# -ge 2 ] || usage; model=$2; shift ;;
        --model=*) model=${1#--model=} ;;
        --list)
            echo "$models" | while IFS='|' read -r name caption _; do printf '%-6s %s\n' "$name" "$caption"; done
            exit 0 ;;
        *) usage ;;
    esac
    shift
done
entry=$(echo "$models" | grep "^$model|" || true)
if [ -z "$entry" ]; then
    echo "no model \"$model\"; $0 --list names them" >&2
    exit 2
fi
IFS='|' read -r _ caption hw_type fw_version fw_build program_id program_version program_build <<< "$entry"
if [ "$model" = aerix ] && ! $network; then
    echo "the Aerix is a network device: run with --network" >&2
    exit 2
fi

if ! $device_only && [ ! -x "$program" ] && [ -z "${QUORVEL_PROGRAM:-}" ]; then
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
if ! $device_only && pid=$(running_copy); then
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
trap 'exit 143' TERM INT

# The standard projects the build carries: a load of one of their programs makes the
# device identify as that project.
projects="$(dirname "$program")/../qml/generated/devicefiles"
# The device's control commands (tests/fixtures/README.md), one JSON object a line.
/usr/bin/python3 - "$model" "$hw_type" "$fw_version" "$fw_build" "$program_id" "$program_version" \
        "$program_build" "$projects" > "$work/commands" <<'EOF'
import hashlib, json, os, struct, sys, zlib
model, hw, fw_ver, fw_build, uid, ver, build, projects = sys.argv[1:]
commands = [
    {"cmd": "identity", "hwType": int(hw), "swType": 4, "version": int(fw_ver), "build": int(fw_build),
     "uid": "00112233445566778899aabbccddeeff"},
    {"cmd": "block", "address": 0, "hex": "000c"},
    # Every register: the Pelno panels keep their parameters from 50000 on.
    {"cmd": "size", "size": 65536},
    {"cmd": "project", "uid": uid, "version": int(ver), "build": int(build)},
]
if os.path.isdir(projects):
    commands.append({"cmd": "projects", "paths": [os.path.realpath(projects)]})
# An I/O module holds what a module holds after a read: its inputs' types, their intervals,
# live values and status, its outputs' states.
module = os.path.join("tests/fixtures/modules", model + ".json")
if os.path.exists(module):
    with open(module) as f:
        commands += json.load(f)
if model == "dui":
    # The description of the page tests' own controller, packed as controllers keep it
    # (length, then zlib), with its digest beside it; and the registers it shows.
    with open("tests/fixtures/dui/readatonce.json", "rb") as f:
        text = f.read()
    packed = struct.pack(">I", len(text)) + zlib.compress(text)
    commands += [{"cmd": "file", "name": "res/ui.json", "hex": packed.hex()},
                 {"cmd": "file", "name": "res/ui.json.hmd5", "hex": hashlib.md5(packed).hexdigest()},
                 {"cmd": "set", "table": "holding", "address": 20, "values": [4660, 22]}]
for command in commands:
    print(json.dumps(command))
EOF

mkfifo "$work/control"
if $network; then
    netargs=()
    while read -r command; do netargs+=(--command "$command"); done < "$work/commands"
    bash tests/fixtures/netns.sh up "$prefix"
    ip netns exec "${prefix}b" /usr/bin/python3 tests/fixtures/netdevice.py serve --ip 10.231.0.2 \
        --id "$hw_type" --name "Simulated $model" --web-password secret12 "${netargs[@]}" \
        < "$work/control" > "$work/events" &
else
    /usr/bin/python3 -c 'import json, sys; print(json.dumps([json.loads(l) for l in open(sys.argv[1])]))' \
        "$work/commands" > "$work/script.json"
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
    echo "simulated network device at 10.231.0.2 ($caption); its master password for pairing is secret12"
else
    echo "simulated controller on $ready ($caption): choose it as the COM port in the search settings"
fi
if $device_only; then
    wait "$device_pid"
elif $network; then
    ip netns exec "${prefix}a" "$program"
else
    QUORVEL_EXTRA_SERIAL_PORTS="$ready" "$program"
fi
