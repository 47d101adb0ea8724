import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

TextField {
    id: control

    property alias icon: fieldIcon

    // One colour drives placeholder, frame and icon.
    placeholderTextColor: control.activeFocus ? "#0066FF" : "#929292"
    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    leftPadding: 48
    rightPadding: 16
    topPadding: 18
    bottomPadding: 18
    font.pointSize: 16
    color: "white"

    background: Rectangle {
        color: "transparent"
        border.width: 1
        border.color: control.placeholderTextColor
        radius: 10

        VColorizedIcon {
            id: fieldIcon
            width: 16
            height: 16
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            color: parent.border.color
        }
    }
}
