import QtTest

// Run on its own by the crash trace test: the run dies and must say where.
TestCase {
    name: "CrashOnPurpose"

    function test_crash() {
        CRASHER.segfault()
    }
}
