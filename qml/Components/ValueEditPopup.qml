import QtQuick
import QtQuick.Controls

// A modal editor over the window's middle; its content belongs to the page using it.
Popup {
    id: popup

    property var varModel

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
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 10 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 500 }
    }
}
