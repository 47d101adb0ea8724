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

    function onActivated() {
        DATA.syncStop("modbus")
        linkStatus.variable = DATA.variable("OutState")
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
}
