import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL

// The end page of a calibration set. A passive one only shows its text, and its Forward,
// which leaves the set with the outputs driven, asks first; an active one switches
// calibration off before either button moves.
Page {
    id: page

    property string currentUrl
    property string previosCaption
    property string previosUrl
    property bool previosVisible: true
    property var previosParams
    property string forwardCaption
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property var parameters
    property bool active: false
    property var library
    property alias text: label.text
    property var errorTexts: ({})
    property string logName: "CalibrationEnd"
    default property alias content: column.data
    readonly property alias leaveQuestion: question
    readonly property CalibrationWarning warning: question.warning

    function closeWarning() {
        return warning.closeWarning()
    }

    function onPrevios() {
        if (!active)
            return false
        console.log(logName + " onPrevios()")
        library.endCalibration(endCalibrationPrevios)
        return true
    }

    function onForward() {
        if (!active)
            return question.holds(window.goForward)
        console.log(logName + " onForward()")
        library.endCalibration(endCalibrationForward)
        return true
    }

    function endCalibrationPrevios(ok) {
        console.log("endCalibrationPrevios")
        finish(ok, previosUrl)
    }

    function endCalibrationForward(ok) {
        console.log("endCalibrationForward")
        finish(ok, forwardUrl)
    }

    function finish(ok, url) {
        if (!ok) {
            JSL.ui.error({ "title": errorTexts.title, "msgTitle": errorTexts.msgTitle,
                           "msgDetail": errorTexts.failed, "previos": errorTexts.previos,
                           "replace": true })
        } else {
            // Once the user is back from a page he opened meanwhile.
            JSL.ui.run(function() {
                stackView.pop(stackView.find(function(item) { return item.currentUrl === url }))
                if (typeof stackView.currentItem.onActivated === "function")
                    stackView.currentItem.onActivated()
            })
        }
        library.DATA.syncStop("modbus")
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 21; rightMargin: 21; topMargin: 32 }
        spacing: 20

        Label {
            id: label
            width: parent.width
            wrapMode: Text.WordWrap
        }
    }

    LeaveQuestion {
        id: question
        library: page.library
    }
}
