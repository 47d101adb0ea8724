import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

// The host the renderer's pages and the kit reach as `app`. Pages pushed onto `stack`
// resolve ids through this document; a test file that declares `AppHost { id: app }`
// gives its own components the same name. Members the program's host lacks (a modal
// menu, personalization, avatar, profile) stay undefined until a test turns them on.
Page {
    id: app

    property bool isConstructor: false
    property bool showPreloads: false
    property var selectedItems: []
    property alias stack: stackView
    property alias toast: toastLabel
    property alias style: styleObject
    property alias menu: menuObject
    property alias cloud: cloudObject

    signal selectItem(string itemEditorName, int modifiers)
    signal propertyItem(string itemEditorName)

    function setSelectedItems(items) {
        app.selectedItems = items
    }

    width: 1024
    height: 768

    background: Rectangle {
        color: "#1E1E1E"
    }

    QtObject {
        id: styleObject

        property real width: 0
        property real height: 0
        readonly property real outer: Math.max(width, height)
        readonly property real inner: Math.min(width, height)
        readonly property bool isMobile: false
        // Writable so that a picture of the focus frames can be taken.
        property bool highlightCurrentFocus: Qt.platform.os === "tvos"

        Component.onCompleted: {
            width = app.width
            height = app.height
        }
    }

    QtObject {
        id: menuObject

        property var modal
        property var open
        property int setCheckedCount: 0
        property string lastChecked
        property int openCount: 0

        function setChecked(name) {
            setCheckedCount++
            lastChecked = name
        }

        // A host with a modal side menu.
        function enableModal() {
            modal = true
            open = function() { menuObject.openCount++ }
        }
    }

    QtObject {
        id: cloudObject

        property var alarmNotifyDevices: []
        property var personalization
        property var avatar
        property var profile
        property var personalizationLog: []

        function setPersonalization(path, value) {
            personalizationLog = personalizationLog.concat([{ op: "set", path: path, value: value }])
        }

        function removePersonalization(path) {
            personalizationLog = personalizationLog.concat([{ op: "remove", path: path }])
        }
    }

    StackView {
        id: stackView

        // Pops back to the topmost (or lowest) page of `type`; nothing when none is open.
        function popToPageType(type, operation, fromEnd) {
            if (operation === undefined)
                operation = StackView.Immediate
            if (fromEnd === undefined)
                fromEnd = true
            let found = null
            for (let i = 0; i < depth; ++i) {
                const page = get(i, StackView.DontLoad)
                if (page instanceof type) {
                    found = page
                    if (!fromEnd)
                        break
                }
            }
            if (found !== null && depth > 1)
                pop(found, operation)
        }

        function pushOverlay(item, properties, operation) {
            const current = currentItem
            if (current === null || current.overlayEnabled === undefined)
                return null
            current.overlayEnabled = true
            return push(item, properties, operation)
        }

        anchors.fill: parent
    }

    Label {
        id: toastLabel

        function show(message) {
            text = message
            opacity = 1
            hideTimer.restart()
        }

        function hide() {
            hideTimer.stop()
            opacity = 0
        }

        anchors.horizontalCenter: stackView.horizontalCenter
        anchors.bottom: stackView.bottom
        anchors.bottomMargin: 32
        width: Math.min(implicitWidth, stackView.width - 32)
        z: 1000
        padding: 16
        opacity: 0
        color: "black"
        font.pointSize: 16
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        background: Rectangle {
            color: "white"
            radius: 10
        }
        Behavior on opacity { NumberAnimation {} }

        Timer {
            id: hideTimer
            interval: 2500
            onTriggered: toastLabel.opacity = 0
        }
    }
}
