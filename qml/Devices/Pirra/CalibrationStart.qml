import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL
import "qrc:/devices.js" as DEVICES
import "qrc:/Devices/Pirra/logic.js" as JSL_Pirra

Page {
    id: page

    property string currentUrl: "qrc:/Devices/Pirra/CalibrationStart.qml"
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Калибровка >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Pirra/PirraConfig.qml"
    property bool forwardReplace: false
    property var forwardParams: ({ "connection": connection, "parameters": parameters })
    property var connection
    property var parameters

    function onForward() {
        console.log("LumoxCalibrationStart onForward()")
        JSL_Pirra.startCalibration(endStartCalibration)
        return true
    }

    function endStartCalibration(ok) {
        console.log("endStartCalibration")
        JSL_Pirra.DATA.syncEnd.disconnect(endStartCalibration)
        if (!ok) {
            JSL_Pirra.errorPage(qsTr("Внимание"), qsTr("Ошибка"),
                                qsTr("Не удалось записать параметры для калибровки"), qsTr("<<< Назад"))
        } else {
            // The wait page gives way once the user is back from a page he opened meanwhile.
            JSL.ui.run(function() {
                var url = "qrc:/Devices/Pirra/PirraConfig.qml"
                stackView.replace(url, JSL.pageParams(url, forwardParams))
                if (typeof stackView.currentItem.onActivated === "function")
                    stackView.currentItem.onActivated(true)
            })
        }
        JSL_Pirra.DATA.syncStop("modbus")
    }

    function deviceCaption() {
        var entry = parameters ? DEVICES.devices[String(parameters.hwType)] : undefined
        return entry ? entry.caption : ""
    }

    title: qsTr("Калибровка ") + deviceCaption()

    Component.onCompleted: {
        // Whatever page set was left before, none of its hooks stays live here.
        JSL.clearHooks()
        JSL_Pirra.SPMNG = JSL.SPMNG
        JSL_Pirra.DATA = JSL.DATA
        JSL_Pirra.ui = JSL.ui
        // The opener's target must not replace ours.
        forwardUrl = "qrc:/Devices/Pirra/PirraConfig.qml"
        JSL_Pirra.SPMNG.abortSearch()
        console.log("LumoX")
        var lumoxmodel = JSL.instanceModel(JSL_Pirra.lumox)
        for (var i = 0; i < lumoxmodel.data.length; ++i) {
            var v = lumoxmodel.data[i]
            if (!v.source)
                v.source = {}
            if (v.source.modbus)
                v.source.modbus.address = connection ? connection.addr : undefined
            v.source.File = { "path": "" }
        }
        if (JSL_Pirra.DATA.loadFromObj(lumoxmodel)) {
            console.log("Data source loaded from object")
            var modbus = JSL_Pirra.DATA.getTransport("modbus")
            if (modbus && connection) {
                modbus.port = connection.port
                modbus.baudrate = connection.baudrate
                modbus.parity = connection.parity
            }
        } else {
            console.exception("Fail to load data source from object")
        }
    }

    Label {
        y: 24
        height: 52
        anchors { left: parent.left; right: parent.right; leftMargin: 21; rightMargin: 21 }
        wrapMode: Text.WordWrap
        text: qsTr("При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию.")
    }

    Label {
        y: 87
        height: 97
        anchors { left: parent.left; right: parent.right; leftMargin: 21; rightMargin: 21 }
        wrapMode: Text.WordWrap
        text: qsTr("Внимание!!!! \n В процессе калибровки аналоговые выходы AOUT1 И AOUT2 будут выдавать напряжение около 10 вольт.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.")
    }
}
