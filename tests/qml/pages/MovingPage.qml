import QtQuick
import QtQuick.Controls

// A page that moves the stack by itself: `whenComplete` runs as its creation completes,
// `whenShown` each time the stack shows it, `whenForward` as Forward's onForward (its result
// is Forward's). Each is a function the test hands over, or nothing.
Page {
    property string currentUrl: ""
    property bool previosVisible: true
    property bool forwardVisible: true
    property var forwardUrl
    property var forwardParams
    property bool forwardReplace: false
    property var whenComplete
    property var whenShown
    property var whenForward
    property int forwards: 0
    property int backs: 0

    function onForward() {
        forwards += 1
        return typeof whenForward === "function" ? whenForward() : false
    }

    function onPrevios() {
        backs += 1
        return false
    }

    StackView.onActivated: {
        if (typeof whenShown === "function")
            whenShown()
    }

    Component.onCompleted: {
        if (typeof whenComplete === "function")
            whenComplete()
    }
}
