import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal

// Under a page of live values: while they cannot be read from the device, says so and
// why; gone once they are read again. A write of the page that did not reach the device
// is told too, until the page writes again.
Label {
    id: status

    // One of the page's polled variables: all of them are read over the same link.
    property QtObject variable: null
    // Why the page's last write failed; empty while none did.
    property string writeError: ""
    readonly property bool readFailing: status.variable !== null && status.variable.error !== 0
    readonly property bool failing: status.readFailing || status.writeError !== ""

    visible: status.failing
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 8
    wrapMode: Text.WordWrap
    color: Universal.color(Universal.Red)
    text: {
        var lines = []
        if (status.readFailing)
            lines.push(qsTr("Не удаётся прочитать значения из устройства: %1").arg(status.variable.errorString))
        if (status.writeError !== "")
            lines.push(qsTr("Не удалось записать значение в устройство: %1").arg(status.writeError))
        return lines.join("\n")
    }
}
