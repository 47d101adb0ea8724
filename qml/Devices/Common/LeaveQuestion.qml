import QtQuick
import QtQuick.Controls
import "qrc:/Components"

// Asks before a page leaves a calibration whose outputs stay driven: told what stays and
// how it ends, the user goes on or stays.
MessageBox {
    id: question

    property string warning
    property var proceed: null

    function ask(text, then) {
        warning = text
        proceed = then
        open()
    }

    objectName: "leaveQuestion"
    title: qsTr("Калибровка не завершена")
    text: warning + "<br><br>" + qsTr("Покинуть калибровку?")
    standardButtons: Dialog.Yes | Dialog.No
    onAccepted: {
        var then = proceed
        proceed = null
        if (typeof then === "function")
            then()
    }
    onRejected: proceed = null
}
