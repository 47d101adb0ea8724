import QtQuick

// Opens the main window as start-up would and reports its first frame on stdout;
// the benchmark reads the line, measures the memory and ends the process.
QtObject {
    property var window: null

    Component.onCompleted: {
        var component = Qt.createComponent("qrc:/main.qml")
        window = component.createObject(null)
        if (!window) {
            console.error(component.errorString())
            Qt.exit(2)
            return
        }
        window.frameSwapped.connect(function () {
            if (!reported) {
                reported = true
                console.info("first-frame")
            }
        })
    }

    property bool reported: false
}
