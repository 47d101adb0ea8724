import QtQuick
import QtTest

// What every page suite can count on: a C locale and the
// screenshot folder's name (empty outside screenshot runs).
TestCase {
    name: "Harness"

    function test_setup() {
        compare(Qt.locale().name, "C")
        compare(typeof screenshotDir, "string")
    }
}
