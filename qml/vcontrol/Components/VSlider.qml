import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

Slider {
    id: control

    property alias hint: hintLabel

    live: true
    implicitHeight: 30

    background: Rectangle {
        objectName: "track"
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 200
        width: control.availableWidth
        height: control.pressed ? 4 : 2
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: control.pressed ? "#0066FF" : "#929292" }
            GradientStop { position: 1.0; color: control.pressed ? "#B500FF" : "#929292" }
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 30
        height: 30
        radius: 15
        color: "white"
        border.color: "white"
    }

    // Floats above the slider while it is pressed.
    Label {
        id: hintLabel
        objectName: "hint"
        anchors.horizontalCenter: parent.horizontalCenter
        y: -32 - height
        color: "white"
        font.pointSize: 14
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        padding: 8
        visible: text !== ""
        opacity: control.pressed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        background: Rectangle {
            color: "blue"
            radius: 4
        }
    }
}
