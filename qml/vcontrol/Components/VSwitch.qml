import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

Switch {
    id: control

    property color color: "white"
    property bool animated: true
    readonly property int duration: control.animated ? 100 : 0

    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    topPadding: 0
    leftPadding: 0
    rightPadding: 0
    bottomPadding: 0

    contentItem: Label {
        text: control.text
        font: control.font
        color: control.color
        visible: control.text !== ""
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        rightPadding: control.indicator.width + control.spacing
    }

    indicator: Control {
        x: control.width - width
        y: (control.height - height) / 2
        width: 46
        height: 24
        topInset: 0
        leftInset: 0
        rightInset: 0
        bottomInset: 0
        padding: 2

        background: Rectangle {
            objectName: "track"
            radius: 15
            border.width: 1
            border.color: "white"
            color: control.checked ? "white" : "transparent"
            opacity: control.checked ? 1 : 0.2
            Behavior on color { ColorAnimation { duration: control.duration } }
            Behavior on opacity { NumberAnimation { duration: control.duration } }
        }

        contentItem: Item {
            Rectangle {
                id: knob
                objectName: "knob"
                y: (parent.height - height) / 2
                width: parent.height
                height: parent.height
                radius: height / 2
                x: control.checked ? parent.width / 2 : 0
                color: control.enabled ? "white" : "#929292"
                Behavior on x { NumberAnimation { duration: control.duration } }

                Rectangle {
                    objectName: "knobOverlay"
                    anchors.fill: parent
                    radius: knob.radius
                    opacity: control.checked ? 1 : 0
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: control.enabled ? "#0066FF" : "#929292" }
                        GradientStop { position: 1.0; color: control.enabled ? "#B500FF" : "#929292" }
                    }
                    Behavior on opacity { NumberAnimation { duration: control.duration } }
                }
            }
        }

        // toggle() alone emits nothing, so a click on the knob reports the change itself.
        MouseArea {
            objectName: "indicatorArea"
            anchors.fill: parent
            z: 1
            onClicked: {
                control.toggle()
                control.toggled()
            }
        }
    }
}
