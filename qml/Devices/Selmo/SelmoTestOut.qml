import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

SelmoTestOutForm {
    id: testOut

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Новый поиск >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property bool forwardHome: true

    // Analog outputs whose write failed: their fields show what the module holds once it
    // has been read back.
    property var readingBack: ({})

    function onActivated() {
        DATA.syncStop("modbus")
        linkStatus.variable = DATA.variable("OutState")
        linkStatus.writeError = ""
        readingBack = {}
        DATA.syncFrom("modbus", ["TestOut"])
    }

    function onForward() {
        DATA.syncStop("modbus")
        return false
    }

    function onPrevios() {
        DATA.syncStop("modbus")
    }

    // Sets the switches from the state word; a switch set from here writes nothing.
    function updateOut(v) {
        console.log("OutState value = " + v)
        var switches = [out1, out2, out3, out4, out5]
        for (var index = 0; index < 5; ++index)
            switches[index].checked = (v & (1 << index)) !== 0
    }

    Component.onCompleted: onActivated()

    // A write that did not reach the module leaves its output as it was: the red line says
    // why, a switch shows the state word again, a voltage field the value read back.
    Connections {
        target: DATA
        function onWriteFailed(varId, errorText) {
            if (/^Out_[1-5]$/.test(varId)) {
                linkStatus.writeError = errorText
                var state = DATA.variable("OutState")
                testOut.updateOut(state ? state.value : 0)
            } else if (/^AOut_[12]$/.test(varId)) {
                linkStatus.writeError = errorText
                testOut.readingBack[varId] = true
            }
        }
        function onDataChanged(varId, value) {
            if (!testOut.readingBack[varId])
                return
            delete testOut.readingBack[varId]
            var field = varId === "AOut_1" ? testOut.aout1 : testOut.aout2
            field.text = String(Math.round(Number(value) * 100) / 100)
        }
    }
}
