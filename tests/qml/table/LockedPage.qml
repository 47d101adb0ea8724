import QtQuick

// What the DUI pages hand to the host's device operations: a page with a lock overlay.
Item {
    property alias lock: lockObject

    QtObject {
        id: lockObject

        property bool visible: false
        property var captions: []

        function show(caption) {
            visible = true
            captions = captions.concat([caption])
        }

        function hide() {
            visible = false
        }
    }
}
