import QtQuick
import QtQuick.Controls
import "Components"

Page {
    property alias message: waitMessage.message
    property alias busyIndicator: waitMessage.indicator
    property alias timer: startTimer.running
    property alias startTimer: startTimer

    title: qsTr("Сопряжение с контроллером.")

    VWaitMessage {
        id: waitMessage
        anchors.fill: parent
    }

    Timer {
        id: startTimer
        interval: 1000
        repeat: false
    }
}
