import QtQuick
import QtQuick.Controls
import "Components"

Page {
    property alias progress: progressLabel.text

    title: qsTr("Поиск контроллера. Ждите.")

    Label {
        id: searchLabel
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -30
        font.pointSize: 10
        text: qsTr("Поиск контроллера...")
    }

    BusyRing {
        objectName: "busy"
        width: 32
        height: 32
        anchors.right: searchLabel.left
        anchors.rightMargin: 32
        anchors.verticalCenter: searchLabel.verticalCenter
    }

    Label {
        id: progressLabel
        objectName: "progress"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
