import QtQuick
import QtQuick.Controls

// A modal editor over the window's middle; its content belongs to the page using it.
Popup {
    id: popup

    property var varModel
    // How long a press beside the editor, or on it where the press that opened it was,
    // does nothing once it is up: the second click of the double click that opened it must
    // not close it again (by a press outside, or a row under its OK or Cancel), however long
    // it took to come up.
    property int settleInterval: Qt.styleHints.mouseDoubleClickInterval
    readonly property bool settling: settle.running
    // Where the press that opened the editor was, in the window's coordinates; the opener
    // sets it before it opens the editor.
    property point openedAt: Qt.point(-1000, -1000)

    // The window the popup shows in, of whatever kind: its overlay covers it whole.
    readonly property real windowWidth: popup.parent ? popup.parent.width : 0
    readonly property real windowHeight: popup.parent ? popup.parent.height : 0
    readonly property real headerHeight: popup.ApplicationWindow.window && popup.ApplicationWindow.window.header
                                         ? popup.ApplicationWindow.window.header.height : 0

    parent: Overlay.overlay
    width: Math.round(windowWidth * 3 / 4)
    x: Math.round((windowWidth - width) / 2)
    y: Math.round((windowHeight - headerHeight - height) / 2)
    modal: true
    focus: true
    closePolicy: settling ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: settle.restart()
    onOpened: settle.restart()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 10 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 500 }
    }

    Timer {
        id: settle
        interval: popup.settleInterval
    }

    // Over the editor's own controls: a second press where the first one was is taken
    // here; any other goes on to what lies beneath.
    MouseArea {
        parent: popup.contentItem ? popup.contentItem.parent : null
        anchors.fill: parent
        z: 1000
        enabled: popup.settling
        acceptedButtons: Qt.AllButtons
        onPressed: function (mouse) {
            var at = mapToItem(null, mouse.x, mouse.y)
            var near = Qt.styleHints.startDragDistance
            mouse.accepted = Math.abs(at.x - popup.openedAt.x) <= near && Math.abs(at.y - popup.openedAt.y) <= near
        }
    }
}
