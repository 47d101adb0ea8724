import QtQuick
import "qrc:/Components/entries.js" as Entries
import "qrc:/Devices/Common/iomodule.js" as IoModule
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo

SelvoXTestForm {
    id: test

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Новый поиск >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property bool forwardHome: true
    property var tableModel
    // Live values reach the rows from creation until the page is left.
    property var live: IoModule.follower()

    function updateData(name, value) {
        JSL_Selvo.updateRow(tableModel, name, value)
    }

    function stopLive() {
        live.release(null)
        JSL_Selvo.DATA.syncStop("modbus")
    }

    function onApply() {
        JSL_Selvo.listModelToDS(tableModel)
    }

    function onActivated() {
        tableModel = JSL_Selvo.dsToListModel(tableModel)
        listView.model = tableModel
        JSL_Selvo.DATA.syncStop("modbus")
        linkStatus.variable = JSL_Selvo.DATA.variable("ScaleValue" + JSL_Selvo.suffix(0))
        linkStatus.writeError = ""
        JSL_Selvo.DATA.syncFrom("modbus", JSL_Selvo.liveGroups)
    }

    function onPrevios() {
        stopLive()
    }

    function onForward() {
        stopLive()
    }

    // Pubname "Uin 1.5" resets Counter_1_5; the polling goes on.
    function resetCounter(pubname) {
        var name = "Counter_" + pubname.substring(pubname.length - 3).replace(".", "_")
        var v = JSL_Selvo.DATA.variable(name)
        if (!v)
            return
        v.value = 0
        linkStatus.writeError = ""
        JSL_Selvo.DATA.syncTo("modbus", [name])
    }

    function saveFilters() {
        if (Entries.heldBack(test))
            return
        onApply()
        linkStatus.writeError = ""
        JSL_Selvo.DATA.syncTo("modbus", ["Filter"])
    }

    Component.onCompleted: {
        listView.model = tableModel
        live.follow(JSL_Selvo.DATA, tableModel, updateData)
        onActivated()
    }

    Component.onDestruction: live.release(null)

    Connections {
        target: test.saveButton
        function onClicked() { test.saveFilters() }
    }

    // A counter reset or a filter that did not reach the module: the red line says why; the
    // rows show what the module holds as it is read again.
    Connections {
        target: JSL_Selvo.DATA
        function onWriteFailed(varId, errorText) {
            test.linkStatus.writeError = errorText
        }
    }
}
