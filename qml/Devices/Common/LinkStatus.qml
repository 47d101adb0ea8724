import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal

// Under a page of live values: while they cannot be read from the device, says so and
// why; gone once they are read again.
Label {
    id: status

    // One of the page's polled variables: all of them are read over the same link.
    property QtObject variable: null
    readonly property bool failing: status.variable !== null && status.variable.error !== 0

    visible: status.failing
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 8
    wrapMode: Text.WordWrap
    color: Universal.color(Universal.Red)
    text: status.failing ? qsTr("Не удаётся прочитать значения из устройства: %1").arg(status.variable.errorString)
                         : ""
}
