import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

SelmoTestForm {
    id: test

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: "Тестирование выходов >>>"
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Selmo/SelmoTestOut.qml"
    property var forwardParams: ({ "tableModel": tableModel })

    function onActivated() {
        listView.model = JSL_Selmo.dsToListModel(tableModel)
        JSL_Selmo.DATA.syncStop("modbus")
        linkStatus.variable = JSL_Selmo.DATA.variable("ScaleValue_1")
        linkStatus.writeError = ""
        JSL_Selmo.DATA.syncFrom("modbus", ["TestInputs"])
    }

    function onApply() {
        JSL_Selmo.listModelToDS(tableModel)
    }

    function onPrevios() {
        JSL_Selmo.DATA.syncStop("modbus")
    }

    function onForward() {
        JSL_Selmo.DATA.syncStop("modbus")
    }

    function getStatus(state) {
        var parts = []
        if (state & 0x01)
            parts.push(qsTr("обрыв датчика"))
        if (state & 0x10)
            parts.push(qsTr("ошибка преобразования"))
        if (state & 0x20)
            parts.push(qsTr("превышение макс. порога"))
        else if (state & 0x80)
            parts.push(qsTr("значение ниже мин. порога"))
        return parts.length ? parts.join(", ") : "Ok"
    }

    function resetCounter(k) {
        var name = "Counter_" + k
        var v = JSL_Selmo.DATA.vars[name]
        if (!v)
            return
        v.value = 0
        linkStatus.writeError = ""
        JSL_Selmo.DATA.syncTo("modbus", [name])
    }

    function saveFilters() {
        if (Entries.heldBack(test))
            return
        onApply()
        linkStatus.writeError = ""
        JSL_Selmo.DATA.syncTo("modbus", ["Filter"])
    }

    Component.onCompleted: onActivated()

    Connections {
        target: test.saveButton
        function onClicked() { test.saveFilters() }
    }

    // A counter reset or a filter that did not reach the module: the red line says why; the
    // rows show what the module holds as it is read again.
    Connections {
        target: JSL_Selmo.DATA
        function onWriteFailed(varId, errorText) {
            test.linkStatus.writeError = errorText
        }
    }
}
