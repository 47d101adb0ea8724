import QtQuick
import QtQuick.Controls
import "Components"

Page {
    property alias text: waitMessage.message
    property alias waitMessage: waitMessage

    title: qsTr("Ждите...")

    VWaitMessage {
        id: waitMessage
        anchors.fill: parent
    }
}
