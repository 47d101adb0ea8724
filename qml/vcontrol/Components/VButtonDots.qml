import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The dots of a swipeable entry: three dots at rest, a cross once the entry is swiped open.
VButton {
    id: control

    property real position: 0

    color: "white"
    icon.width: 16
    icon.height: 16
    topPadding: 0
    leftPadding: 8
    rightPadding: 8
    bottomPadding: 4
    iconAlign: Qt.AlignCenter

    Component.onCompleted: contentIcon.Layout.fillHeight = true

    // A child of the icon cell, not of its masked layer, so the mask does not clip it.
    Item {
        id: drawing
        objectName: "dots"

        readonly property real squareSize: Math.min(control.contentIcon.width, control.contentIcon.height)
        readonly property real p: Math.abs(control.position)
        property real crossWidth: Math.max(4, drawing.p * Math.sqrt(2 * drawing.squareSize * drawing.squareSize))
        property real revertPosition: Math.max(0, 1 - 4 * drawing.p)

        parent: control.contentIcon
        width: drawing.squareSize
        height: drawing.squareSize

        Behavior on crossWidth { NumberAnimation {} }
        Behavior on revertPosition { NumberAnimation {} }

        Rectangle {
            objectName: "topDot"
            x: (drawing.width - width) / 2
            y: 0
            width: 4
            height: 4
            radius: 2
            color: "#929292"
            opacity: drawing.revertPosition
        }
        Rectangle {
            objectName: "bottomDot"
            x: (drawing.width - width) / 2
            y: drawing.height - height
            width: 4
            height: 4
            radius: 2
            color: "#929292"
            opacity: drawing.revertPosition
        }
        Repeater {
            model: [-45, 45]
            Rectangle {
                required property int modelData
                anchors.centerIn: parent
                width: drawing.crossWidth
                height: 4
                radius: 2
                color: "#929292"
                rotation: modelData
            }
        }
    }
}
