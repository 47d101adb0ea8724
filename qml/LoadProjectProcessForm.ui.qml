import QtQuick
import QtQuick.Controls
import "Components"

Page {
    property alias text: waitMessage.message
    property alias indicator: waitMessage.indicator
    property alias programmingMode: programmingModeNote.mode

    title: qsTr("Загрузка проекта")

    VWaitMessage {
        id: waitMessage
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: programmingModeNote.visible ? programmingModeNote.top : parent.bottom
        message: qsTr("Загрузка проекта...")
    }

    ProgrammingModeNote {
        id: programmingModeNote
        objectName: "programmingModeNote"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        width: Math.min(parent.width - 80, 640)
    }
}
