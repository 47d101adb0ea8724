import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selka/logic.js" as JSL_Selka

SelkaConfigForm {
    id: config

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Selka/SelkaTest.qml"
    property var forwardParams: ({ "tableModel": tableModel })
    property var connection
    property var tableModel: ListModel {}
    property bool readStarted: false

    function onActivated() {
        tableModel = JSL_Selka.dsToListModel(tableModel)
        listView.model = tableModel
    }

    function onApply() {
        console.log("SelkaConfigForm onApply()")
        JSL_Selka.listModelToDS(tableModel)
    }

    function onModified() {
        return JSL_Selka.isModifiedDevice()
    }

    function onForward() {
        console.log("SelkaConfigForm onForward()")
        if (!onModified())
            return false
        JSL_Selka.writeToDevice(endSyncToDevice)
        return true
    }

    function onPrevios() {
        if (!onModified())
            return false
        JSL_Selka.writeToDevice(endSyncToDevicePrevios)
        return true
    }

    function showWriteError() {
        JSL.showError("Не удалось выполнить синхронизацию", true)
    }

    function endReadFromDevice(ok) {
        console.log("endRead")
        JSL_Selka.DATA.syncStop("modbus")
        JSL.ui.previos()
        if (!ok) {
            JSL.showError("Не удалось выполнить чтение из устройства", true)
            return
        }
        JSL_Selka.calcDeviceHash()
    }

    function endSyncToDevice(ok) {
        console.log("endSyncToDevice")
        if (!ok) {
            showWriteError()
            return
        }
        JSL_Selka.calcDeviceHash()
        // The wait page gives way once the user is back from a page he opened meanwhile.
        JSL.ui.run(function() {
            stackView.replace("qrc:/Devices/Selka/SelkaTest.qml", { "tableModel": tableModel })
            if (typeof stackView.currentItem.onActivated === "function")
                stackView.currentItem.onActivated()
        })
    }

    function endSyncToDevicePrevios(ok) {
        console.log("endSyncToDevicePrevios")
        if (!ok) {
            showWriteError()
            return
        }
        JSL_Selka.calcDeviceHash()
        // The page set is left: its link lets the port go now, as on Back without a change,
        // not once the moves are made.
        JSL_Selka.DATA.syncStop("modbus")
        // Once the user is back from a page he opened meanwhile.
        JSL.ui.run(function() {
            JSL.ui.previos()
            JSL.ui.previos()
            var top = stackView.currentItem
            if (top && typeof top.onActivated === "function")
                top.onActivated()
        })
    }

    // The first read, once the page stands on the stack: a push during a push is refused.
    StackView.onActivated: {
        if (readStarted)
            return
        readStarted = true
        JSL_Selka.readFromDevice(endReadFromDevice)
    }

    Component.onCompleted: {
        // Nothing of a set left before stays in the hooks.
        JSL.clearHooks()
        JSL_Selka.SPMNG = JSL.SPMNG
        JSL_Selka.DATA = JSL.DATA
        JSL_Selka.ui = JSL.ui
        JSL.writeToFile = JSL_Selka.saveOnClose
        JSL.readFromFile = JSL_Selka.readFromFile
        JSL.isModifiedDevice = JSL_Selka.isModifiedDevice
        JSL.isModifiedFile = JSL_Selka.isModifiedFile
        // The opener's target must not replace ours.
        forwardUrl = "qrc:/Devices/Selka/SelkaTest.qml"
        JSL_Selka.SPMNG.abortSearch()
        console.log("selka")
        if (JSL.initDataSource({ "vars": JSL_Selka.selkaInputs,
                                 "connection": { "addr": connection ? connection.addr : undefined,
                                                 "port": connection ? connection.port : "",
                                                 "baudrate": connection ? connection.baudrate : 9600,
                                                 "parity": connection ? connection.parity : 2,
                                                 "protocol": "RS485" } })) {
            console.log("Data source loaded from object")
            onActivated()
        }
    }

    Component.onDestruction: JSL_Selka.releaseListModel(tableModel)

    Connections {
        target: config.saveButton
        function onClicked() {
            config.onApply()
            JSL_Selka.writeToFile(JSL_Selka.endSyncFile)
        }
    }
    Connections {
        target: config.loadButton
        function onClicked() {
            // What the user set and the file does not name stays, also when he cancels.
            config.onApply()
            JSL_Selka.readFromFile(JSL_Selka.endSyncFile)
            config.onActivated()
        }
    }
}
