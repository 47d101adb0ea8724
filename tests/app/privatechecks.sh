#!/bin/sh
# On this Qt every check of Qt's private API passed as the build was configured (its
# compile_commands.json); configured in <folder> with the checks made to fail, as on a Qt of
# another private layout, each says so and the program's files that use that API compile with
# their public fallbacks.
#   privatechecks.sh <source folder> <build folder> <folder> <cxx compiler>
set -eu
source=$1
build=$2
folder=$3
compiler=$4
checks="QUORVEL_GUARD_FLAG_WRITE QUORVEL_GUARD_HOLD_BACK QUORVEL_QML_GUI_PROVIDER QUORVEL_QUICK_PRIVATE"

configure() {
    rm -rf "$folder/$1"
    mkdir -p "$folder"
    cmake -S "$source/tests/app/privatechecks" -B "$folder/$1" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
        -DQUORVEL_SOURCE_DIR="$source" -DQUORVEL_PRIVATE_QT_CHECKS_FAIL="$2" > "$folder/$1.log" 2>&1 \
        || { cat "$folder/$1.log"; echo "FAIL: the configure run with the checks $1"; exit 1; }
}

for check in $checks; do
    grep -q -- "-D$check=1" "$build/compile_commands.json" \
        || { echo "FAIL: $check did not pass on this Qt"; exit 1; }
done

configure failing ON
for check in $checks; do
    grep -q "Qt private API, $check: 0" "$folder/failing.log" \
        || { cat "$folder/failing.log"; echo "FAIL: $check passed though made to fail"; exit 1; }
    grep -q "$check: Qt .*'s private API is not the one verified" "$folder/failing.log" \
        || { cat "$folder/failing.log"; echo "FAIL: $check failed without saying so"; exit 1; }
done
cmake --build "$folder/failing" > "$folder/failing-build.log" 2>&1 \
    || { cat "$folder/failing-build.log"; echo "FAIL: the fallbacks do not compile"; exit 1; }
echo "PASS: every check passes on this Qt; made to fail, each says so and the fallbacks compile"
