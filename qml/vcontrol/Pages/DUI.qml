import QtQuick
import QtQuick.Controls
import Orvix
import Brantel

// Stands in for the screen page of the DUI renderer until the renderer lands: the same
// required members and types, the overlay flag and the lock overlay, and the screen's
// caption, so that a host can be run and checked against it.
Page {
    id: page

    required property CloudDevice device
    required property CloudGroup group
    required property var hmiScreenId
    property bool overlayEnabled: false
    property alias lock: lockOverlay
    readonly property var hmiScreen: device.openHMIScreen(hmiScreenId === null || hmiScreenId === undefined
                                                          ? device.hmiInitialScreenId : hmiScreenId)

    title: hmiScreen && hmiScreen.caption !== undefined ? String(hmiScreen.caption) : ""

    Label {
        anchors.centerIn: parent
        text: page.title
        font.pointSize: 20
    }

    Rectangle {
        id: lockOverlay

        property string caption

        function show(text) {
            caption = text === undefined || text === null ? "" : text
            visible = true
            lockTimer.restart()
        }

        function hide() {
            lockTimer.stop()
            visible = false
        }

        anchors.fill: parent
        visible: false
        color: "#e0000000"

        Label {
            anchors.centerIn: parent
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "white"
            font.pointSize: 20
            font.bold: true
            text: lockOverlay.caption
        }

        Timer {
            id: lockTimer
            interval: 60000
            onTriggered: {
                app.toast.show(qsTr("Таймаут блокировки приложения"))
                lockOverlay.hide()
            }
        }
    }
}
