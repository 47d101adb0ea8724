#!/bin/bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${QUORVEL_BUILD_DIR:-build}/app/quorvel" "$@"
