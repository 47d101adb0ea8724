import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries
import "calibration.js" as Calibration

// The measurement page of a calibration set: an instruction above one row per output.
// The set's page names its rows (`rows`), the coefficient variable of each (`variables`),
// its library, the page that follows a successful write, and its texts in its own
// translation context.
Page {
    id: page

    default property alias content: column.data
    property alias instruction: instructionLabel.text
    property var rows: []
    property var variables: []
    property var library
    property string nextUrl
    property var nextParams: ({})
    property var errorTexts: ({})
    property string logName: "CalibrationForm"
    // The library function that writes the coefficients.
    property string writeName: "writeCalibration"
    // When set, a successful write leads on through it instead of to nextUrl.
    property var afterWrite: null
    readonly property CalibrationWarning warning: CalibrationWarning { library: page.library }

    // Closing the window here leaves the outputs driven: the window asks first.
    function closeWarning() {
        return warning.closeWarning()
    }

    // Forward writes nothing unless every field holds a voltage of its range.
    function valuesAcceptable() {
        for (var i = 0; i < rows.length; ++i) {
            var r = rows[i]
            if (!isFinite(Calibration.voltage(r.text, r.minVolt, r.maxVolt, 2)))
                return false
        }
        return true
    }

    function onApply() {
        console.log(logName + " onApply()")
        var vars = library.DATA.vars
        for (var i = 0; i < rows.length; ++i) {
            var r = rows[i]
            var v = Calibration.voltage(r.text, r.minVolt, r.maxVolt, 2)
            if (isFinite(v))
                vars[variables[i]].value = v * 100
        }
    }

    function onForward() {
        console.log(logName + " onForward()")
        // A voltage its field refuses is named; nothing is written.
        if (Entries.heldBack(page))
            return true
        if (!valuesAcceptable()) {
            JSL.ui.error({ "title": errorTexts.title, "msgTitle": errorTexts.msgTitle,
                           "msgDetail": errorTexts.invalid, "previos": errorTexts.previos,
                           "replace": false })
            return true
        }
        write()
        return true
    }

    function write() {
        library[writeName](endWriteCalibration)
    }

    function showError() {
        JSL.ui.error({ "title": errorTexts.title, "msgTitle": errorTexts.msgTitle,
                       "msgDetail": errorTexts.failed, "previos": errorTexts.previos,
                       "replace": true })
    }

    function endWriteCalibration(ok) {
        console.log("endWriteCalibration")
        if (ok && typeof afterWrite === "function") {
            // Stopped before the next exchange starts, not after.
            library.DATA.syncStop("modbus")
            afterWrite()
            return
        }
        if (!ok) {
            showError()
        } else {
            // The wait page gives way once the user is back from a page he opened meanwhile.
            JSL.ui.run(function() {
                stackView.replace(nextUrl, JSL.pageParams(nextUrl, nextParams))
                if (typeof stackView.currentItem.onActivated === "function")
                    stackView.currentItem.onActivated()
            })
        }
        library.DATA.syncStop("modbus")
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 58; rightMargin: 39; topMargin: 39 }
        spacing: 18

        Label {
            id: instructionLabel
            Layout.fillWidth: true
            Layout.bottomMargin: 14
            wrapMode: Text.WordWrap
        }
    }
}
