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

    function onActivated() {
        listView.model = tableModel
        DATA.syncStop("modbus")
        linkStatus.variable = DATA.variable("OutState")
        DATA.syncFrom("modbus", "TestOut")
    }

    function onPrevios() {
        DATA.syncStop("modbus")
    }

    function onForward() {
        DATA.syncStop("modbus")
    }

    Component.onCompleted: onActivated()
}
