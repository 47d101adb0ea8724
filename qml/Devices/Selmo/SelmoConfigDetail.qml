import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo
import "qrc:/Devices/Common/iomodule.js" as IoModule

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
        return IoModule.fieldRules(uinType, uinSubType)
    }

    function onModified() {
        return JSL_Selmo.isModifiedDevice()
    }

    function onApply() {
        JSL_Selmo.listModelToDS(tableModel)
    }

    // An entry a field refuses holds Forward and the save until mended.
    function onForward() {
        if (Entries.heldBack(detail))
            return true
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
        if (ok) {
            JSL_Selmo.calcDeviceHash()
            // The wait page gives way to the test page once the user is back from a page he
            // opened meanwhile.
            JSL.ui.run(function() {
                JSL.ui.nav.replace(forwardUrl, forwardParams)
                var current = stackView.currentItem
                if (current && typeof current.onActivated === "function")
                    current.onActivated()
            })
        } else {
            JSL.showError("Не удалось выполнить синхронизацию", true)
        }
    }

    function saveToFile() {
        if (Entries.heldBack(detail))
            return
        onApply()
        JSL_Selmo.writeToFile(JSL_Selmo.endSyncFile)
    }

    function loadFromFile() {
        // What the user typed and the file does not name stays, also when he cancels.
        onApply()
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
