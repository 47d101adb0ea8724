import QtQuick

// Stands in for the main window: a hand-over from a second start ends the run.
QtObject {
    function activatWindow() {
        Qt.exit(0)
    }
}
