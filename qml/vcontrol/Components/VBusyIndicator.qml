import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import "impl"

// A gradient ring turning without end while it is shown; users show and hide it.
Control {
    id: control

    readonly property bool spinning: spin.running

    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    padding: 0
    topPadding: control.padding
    leftPadding: control.padding
    rightPadding: control.padding
    bottomPadding: control.padding
    background: null

    contentItem: Item {
        Image {
            id: disc
            anchors.fill: parent
            source: "qrc:/vcontrol/resources/PNG/intro__circle_lg.png"
            sourceSize: Qt.size(710, 710)
            smooth: true
            visible: false
        }

        Item {
            id: hole
            anchors.fill: parent
            visible: false

            Rectangle {
                anchors.centerIn: parent
                width: parent.width / 2
                height: parent.height / 2
                radius: parent.height / 4
            }
        }

        VMask {
            id: ring
            anchors.fill: parent
            source: disc
            maskSource: hole
            invert: true

            RotationAnimator on rotation {
                id: spin
                from: 0
                to: 360
                duration: 1800
                loops: Animation.Infinite
                // A hidden ring would keep the window drawing frames for nothing.
                running: control.visible
            }
        }
    }
}
