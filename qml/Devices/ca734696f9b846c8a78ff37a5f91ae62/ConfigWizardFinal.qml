import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/logic.js" as JSL
import "logic.js" as JSL_CFG
import "qrc:/savereport.js" as SaveReport
import "Components"

// The schema the choices make, and the write of the whole configuration.
WizardPage {
    id: page

    readonly property int schemaIndex: {
        if (wizard.heaters.choosed === 0) {
            if (wizard.coolers.choosed === 1)
                return 2
            return wizard.pwms.limit === 2 ? 0 : 1
        }
        return 3 + Math.max(0, wizard.coolers.choosed)
    }
    readonly property var schema: JSL_CFG.schemes[schemaIndex]
    property alias waitTimer: timer
    // What this page puts into the library's hook slots.
    readonly property var hooks: ({ "updateData": function() {}, "waitTimer": timer })

    function onActivated() {
        wizard.setStep("final")
    }

    // The link stops the write at the first request the controller refuses, and the user
    // learns which registers it took.
    function onForward() {
        DATA.vars["Schema"].value = JSL_CFG.schemes[schemaIndex].value
        JSL.writeUnderWait(DATA, "Запись настроек в контроллер", endWrite, ["Config"])
        timer.watch()
        return true
    }

    function endWrite(ok) {
        var told = ok ? null : SaveReport.settingsFailure(DATA, false)
        if (told === null) {
            JSL.endWriteToDevice(ok)
            return
        }
        DATA.syncStop("modbus")
        JSL.showError(told, true)
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardFinal.qml"
    forwardParams: undefined

    // A later page of the same wizard: its start page has already cleared the hooks.
    Component.onCompleted: JSL_CFG.install(JSL, hooks)
    Component.onDestruction: JSL_CFG.leave(JSL, hooks)

    // After the write the wizard is over: back to the first page of the program.
    ExchangeTimer {
        id: timer
        onExpired: {
            var nav = JSL.ui.nav
            var first = nav.get(0)
            if (first)
                nav.pop(first)
        }
    }

    WizardCaption {
        text: qsTr("Результат мастера:")
    }
    Label {
        objectName: "schemaName"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 16
        text: page.schema.name
    }
    Repeater {
        model: page.schema.description || []

        ColumnLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 2
            Label {
                font.bold: true
                text: modelData.param + ":"
            }
            Label {
                Layout.leftMargin: 16
                text: modelData.value
            }
        }
    }
}
