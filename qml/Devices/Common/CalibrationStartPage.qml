import QtQuick
import QtQuick.Controls
// Qualified: unqualified, its own Page and the other controls would replace those of
// QtQuick.Controls in this file.
import QtQuick.Controls.Universal as U
import QtQuick.Layouts
import "qrc:/Components"
import "qrc:/logic.js" as JSL
import "calibration.js" as Calibration

// The start page of a calibration set: warnings, then Forward writes the defaults and
// drives the outputs. The set's page gives its library, its measurement page and its
// texts in its own translation context. Back here from a calibration that drove the
// outputs, the page says that they stay so; leaving the set then asks first.
Page {
    id: page

    property string currentUrl
    property string previosCaption
    property bool previosVisible: true
    property string forwardCaption
    property bool forwardVisible: true
    property string forwardUrl
    property bool forwardReplace: false
    property var forwardParams: ({ "connection": connection, "parameters": parameters })
    property var connection
    property var parameters
    property var library
    property string configUrl
    property var texts: []
    property var errorTexts: ({})
    property string logName: "CalibrationStart"
    default property alias content: column.data
    // The outputs may be driven by this calibration: shown when the page is.
    property bool outputsDriven: false
    readonly property alias leaveQuestion: question
    readonly property CalibrationWarning warning: question.warning

    function onPrevios() {
        return question.holds(window.goBack)
    }

    function closeWarning() {
        return warning.closeWarning()
    }

    function onForward() {
        console.log(logName + " onForward()")
        library.startCalibration(endStartCalibration)
        return true
    }

    function endStartCalibration(ok) {
        console.log("endStartCalibration")
        if (!ok) {
            JSL.ui.error({ "title": errorTexts.title, "msgTitle": errorTexts.msgTitle,
                           "msgDetail": errorTexts.failed, "previos": errorTexts.previos,
                           "replace": true })
        } else {
            // The wait page gives way once the user is back from a page he opened meanwhile.
            JSL.ui.run(function() {
                stackView.replace(configUrl, JSL.pageParams(configUrl, forwardParams))
                if (typeof stackView.currentItem.onActivated === "function")
                    stackView.currentItem.onActivated()
            })
        }
        library.DATA.syncStop("modbus")
    }

    Component.onCompleted: {
        // Whatever set was left before, none of its hooks stays live here.
        JSL.clearHooks()
        // The opener's target must not replace the measurement page.
        forwardUrl = configUrl
        library.enter(JSL, connection)
        outputsDriven = Calibration.outputsDriven()
    }
    StackView.onActivating: outputsDriven = Calibration.outputsDriven()

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 21; rightMargin: 21; topMargin: 24 }
        spacing: 20

        // A warning, not a hint: the outputs carry voltage.
        InfoNote {
            objectName: "drivenNote"
            Layout.fillWidth: true
            visible: page.outputsDriven
            U.Universal.foreground: U.Universal.color(U.Universal.Amber)
            text: page.warning.text
        }
        Repeater {
            model: page.texts
            Label {
                required property string modelData
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: modelData
            }
        }
    }

    LeaveQuestion {
        id: question
        library: page.library
    }
}
