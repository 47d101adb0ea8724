import QtQuick
import "qrc:/Devices/Selka/logic.js" as JSL_Selka

SelkaTestForm {
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Новый поиск >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property bool forwardHome: true
    property var tableModel

    function getState(out, index) {
        return JSL_Selka.getState(out, index)
    }

    // The switch of output index + 1 was toggled: its command goes to the module.
    function writeOut(index, on) {
        var name = "Out_" + (index + 1)
        linkStatus.writeError = ""
        DATA.vars[name].value = on ? 1 : 0
        DATA.syncTo("modbus", name)
    }

    function onActivated() {
        listView.model = tableModel
        DATA.syncStop("modbus")
        linkStatus.variable = DATA.variable("OutState")
        linkStatus.writeError = ""
        DATA.syncFrom("modbus", "TestOut")
    }

    function onPrevios() {
        DATA.syncStop("modbus")
    }

    function onForward() {
        DATA.syncStop("modbus")
    }

    Component.onCompleted: onActivated()

    // A command that did not reach the module leaves its output as it was: the red line
    // says why, and the switch shows the state word again.
    Connections {
        target: DATA
        function onWriteFailed(varId, errorText) {
            var match = /^Out_([1-8])$/.exec(varId)
            if (!match)
                return
            linkStatus.writeError = errorText
            var row = listView.itemAtIndex(Number(match[1]) - 1)
            if (row)
                row.showState()
        }
    }
}
