#!/bin/bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: asks apt only for what is missing, with one apt-get update.
set -euo pipefail

PKGS=(
  # build
  cmake ninja-build clang lld g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-serialport-dev qt6-5compat-dev qt6-svg-dev qt6-positioning-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins
  libssl-dev libgl-dev qt6-declarative-private-dev zlib1g-dev
  # QML modules the pages import at run time
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qt-labs-settings qml6-module-qt-labs-platform
  qml6-module-qt-labs-qmlmodels qml6-module-qt-labs-folderlistmodel qml6-module-qtcore
  qml6-module-qt5compat-graphicaleffects qml6-module-qtpositioning qml6-module-qttest
  libqt6svg6 qt6-image-formats-plugins
  # Qt's own texts (standard buttons, dialogs) in the user's language
  qt6-translations-l10n
  # fonts carried in the resources
  fonts-dejavu-core fonts-font-awesome
  # tests: display, peers and fixtures
  xvfb xauth x11-utils libgl1-mesa-dri socat libmodbus-dev python3 python3-serial python3-serial-asyncio
  python3-pymodbus iproute2 openssl procps
  # fuzzing: clang's libFuzzer and AddressSanitizer runtimes
  libclang-rt-14-dev
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
