import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import "impl"
import "qrc:/Components"

// A gradient ring turning without end while it is shown; users show and hide it. It turns
// in steps, a few a second: each step redraws the whole window, which under software GL is
// what it costs.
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

            rotation: spin.running ? spin.step * 30 : 0

            // Twelve steps of 30 degrees, a turn in 1.8 s. A hidden ring would keep the
            // window drawing for nothing.
            StepTimer {
                id: spin
                round: [[0, 150], [1, 150], [2, 150], [3, 150], [4, 150], [5, 150],
                        [6, 150], [7, 150], [8, 150], [9, 150], [10, 150], [11, 150]]
                active: control.visible
            }
        }
    }
}
