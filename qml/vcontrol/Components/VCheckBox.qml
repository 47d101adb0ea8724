import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

CheckBox {
    id: control

    property int indicatorPadding: 2

    signal indicatorClicked()

    width: 20
    height: 20
    padding: 0
    spacing: 0

    // toggle() alone emits nothing, so a click on the box reports the change itself.
    onIndicatorClicked: {
        control.toggle()
        control.toggled()
    }

    indicator: Control {
        x: control.leftPadding
        y: control.topPadding
        width: 20
        height: 20
        padding: control.indicatorPadding

        background: Rectangle {
            radius: 4
            border.width: 1
            color: control.checked ? "#0066FF" : "transparent"
            border.color: control.checked ? "#0066FF" : "#929292"
            opacity: control.checked ? 1 : 0.2
        }

        contentItem: Item {
            VColorizedIcon {
                anchors.fill: parent
                source: "qrc:/vcontrol/resources/SVG/icon__check_shape.svg"
                color: "white"
                visible: control.checked
            }
        }

        MouseArea {
            objectName: "indicatorArea"
            anchors.fill: parent
            z: 1
            onClicked: control.indicatorClicked()
        }
    }

    contentItem: Label {
        text: control.text
        font: control.font
        visible: control.text !== ""
        color: control.enabled && control.checked ? "white" : "#929292"
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignTop
        horizontalAlignment: Text.AlignLeft
        leftPadding: control.leftPadding + control.indicator.width + control.spacing
    }
}
