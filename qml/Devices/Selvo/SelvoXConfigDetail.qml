import QtQuick
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo

SelvoXConfigDetailForm {
    id: detail

    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: "Тестирование >>>"
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/Devices/Selvo/SelvoXTest.qml"
    property var forwardParams: ({ "tableModel": tableModel })

    function uiHelper(type, subtype) {
        return JSL_Selvo.uiHelper(type, subtype)
    }

    function onApply() {
        JSL_Selvo.listModelToDS(tableModel)
    }

    function onActivated() {
        tableModel = JSL_Selvo.dsToListModel(tableModel)
    }

    // An entry a field refuses holds Forward and the save until mended.
    function onForward() {
        if (Entries.heldBack(detail))
            return true
        if (JSL_Selvo.isModifiedDevice()) {
            JSL_Selvo.writeToDevice(endSyncToDevice)
            return true
        }
        return false
    }

    function endSyncToDevice(ok) {
        if (!ok) {
            JSL.showError("Не удалось выполнить синхронизацию", true)
            return
        }
        JSL_Selvo.calcDeviceHash()
        // The wait page gives way to the test page once the user is back from a page he
        // opened meanwhile.
        JSL.ui.run(function() {
            JSL.ui.nav.replace(forwardUrl, forwardParams)
            var top = JSL.ui.nav.currentItem
            if (top && typeof top.onActivated === "function")
                top.onActivated()
        })
    }

    Component.onCompleted: onActivated()

    Connections {
        target: detail.saveButton
        function onClicked() {
            if (Entries.heldBack(detail))
                return
            detail.onApply()
            JSL_Selvo.writeToFile(JSL_Selvo.endSyncFile)
        }
    }
    Connections {
        target: detail.loadButton
        function onClicked() {
            // What the user typed and the file does not name stays, also when he cancels.
            detail.onApply()
            JSL_Selvo.readFromFile(JSL_Selvo.endSyncFile)
            detail.onActivated()
        }
    }
}
