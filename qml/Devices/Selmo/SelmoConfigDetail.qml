import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

SelmoConfigDetailForm {
    id: detail

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: "Тестирование >>>"
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Selmo/SelmoTest.qml"
    property var forwardParams: ({ "tableModel": tableModel })

    // Which fields of an input row take input, for its type and sub-type.
    function uiHelper(uinType, uinSubType) {
        var on = { "enabled": true }
        var off = { "enabled": false }
        var rule = function(enabled, overlay, min, max, kfVisible) {
            var f = enabled ? on : off
            return { "X0": f, "X1": f, "Y0": f, "Y1": f, "min": min, "max": max,
                     "overlay": overlay, "kfVisible": kfVisible }
        }
        if (uinType === 1)
            return rule(true, false, 0, 10, true)
        if (uinType === 2)
            return rule(true, false, 0, 20, true)
        if (uinType === 3 && uinSubType === 0)
            return rule(true, false, 0, 10000, true)
        if (uinType === 3 && uinSubType === 1)
            return rule(false, true, 0, 10000, true)
        if (uinType >= 4)
            return rule(false, true, undefined, undefined, uinType === 4 || uinType === 7)
        return rule(false, false, 0, 10000, true)
    }

    function onModified() {
        return JSL_Selmo.isModifiedDevice()
    }

    function onApply() {
        JSL_Selmo.listModelToDS(tableModel)
    }

    function onForward() {
        if (onModified()) {
            JSL_Selmo.writeToDevice(endSyncToDevice)
            return true
        }
        return false
    }

    function onActivated() {
        tableModel = JSL_Selmo.dsToListModel(tableModel)
    }

    function endSyncToDevice(ok) {
        JSL_Selmo.DATA.syncEnd.disconnect(endSyncToDevice)
        if (ok) {
            JSL_Selmo.calcDeviceHash()
            JSL.ui.nav.replace(forwardUrl, forwardParams)
            var current = stackView.currentItem
            if (current && typeof current.onActivated === "function")
                current.onActivated()
        } else {
            JSL.ui.error({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                           "msgDetail": "Не удалось выполнить синхронизацию",
                           "previos": qsTr("<<< Назад"), "replace": true })
        }
    }

    function saveToFile() {
        onApply()
        JSL_Selmo.writeToFile(JSL_Selmo.endSyncFile)
    }

    function loadFromFile() {
        JSL_Selmo.readFromFile(JSL_Selmo.endSyncFile)
        onActivated()
    }

    Component.onCompleted: onActivated()

    Connections {
        target: detail.saveButton
        function onClicked() { detail.saveToFile() }
    }
    Connections {
        target: detail.loadButton
        function onClicked() { detail.loadFromFile() }
    }
}
