import QtQuick
import QtQuick.Controls
import "Components"

Page {
    property alias text: waitMessage.message
    property alias indicator: waitMessage.indicator

    title: qsTr("Загрузка проекта")

    VWaitMessage {
        id: waitMessage
        anchors.fill: parent
        message: qsTr("Загрузка проекта...")
    }
}
