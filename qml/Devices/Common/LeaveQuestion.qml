import QtQuick
import QtQuick.Controls
import "qrc:/Components"
import "calibration.js" as Calibration

// Asks before a page leaves a calibration whose outputs stay driven: told what stays and
// how it ends, the user goes on or stays. Pages that leave the calibration other than by
// its end ask through `holds`.
MessageBox {
    id: question

    // The set's library: what the user is told follows it.
    property var library
    readonly property CalibrationWarning warning: CalibrationWarning { library: question.library }
    // The user said yes: the move asked for goes on unasked.
    property bool leaving: false
    property string shownWarning
    property var proceed: null

    function ask(text, then) {
        shownWarning = text
        proceed = then
        open()
    }

    // Whether `move` must wait for the user's answer: true when the outputs may be driven,
    // and then the question is asked; `move` runs on yes.
    function holds(move) {
        if (leaving || !Calibration.outputsDriven())
            return false
        ask(warning.text, function () {
            question.leaving = true
            move()
        })
        return true
    }

    objectName: "leaveQuestion"
    title: qsTr("Калибровка не завершена")
    text: shownWarning + "<br><br>" + qsTr("Покинуть калибровку?")
    standardButtons: Dialog.Yes | Dialog.No
    onAccepted: {
        var then = proceed
        proceed = null
        if (typeof then === "function")
            then()
    }
    onRejected: proceed = null
}
