import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/logic.js" as JSL
import "logic.js" as JSL_CFG
import "Components"

// The wizard's first page: it makes the wizard state and reads the controller's
// configuration. Forward shows only once this visit's read has succeeded, so that the
// description's initial values never reach the controller in place of its own.
WizardPage {
    id: page

    // The opener's device parameters: a network controller logs in with their uid.
    property var parameters
    property bool readDone: false
    // The rest of what the opener hands every device page; unused here.
    property var settings
    property var binfile
    property var resetEEPROM
    property var needPairing
    property var lock
    property var configFilePath
    property alias waitTimer: timer
    // The functions this page puts into the library's hook slots.
    readonly property var hooks: ({ "updateData": function() { page.updateData() } })

    function updateData() {
        readDone = true
    }

    function onActivated(direction) {
        wizard.setStep("start")
        if (!direction)
            return
        readDone = false
        if (JSL_CFG.SPMNG)
            JSL_CFG.SPMNG.abortSearch()
        JSL.initDataSource({ "vars": JSL_CFG.vars, "connection": connection, "parameters": parameters })
        JSL.readFromDevice(["Config"])
        timer.watch()
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardStart.qml"
    // The state lives as long as a page of the wizard holds it, so that pages going
    // after the start page never see it vanish.
    wizard: wizardData.createObject(null)
    forwardVisible: readDone

    Component.onCompleted: {
        // The opener's forwardUrl has replaced this page's own target.
        forwardUrl = "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddHeater.qml"
        // Nothing of a page set left before may run on this wizard's variables.
        JSL.clearHooks()
        JSL_CFG.SPMNG = JSL.SPMNG
        JSL_CFG.DATA = JSL.DATA
        JSL_CFG.ui = JSL.ui
        JSL.updateData = hooks.updateData
        JSL.waitTimer = timer
    }
    Component.onDestruction: {
        if (JSL.updateData === hooks.updateData)
            JSL.updateData = null
        if (JSL.waitTimer === timer)
            JSL.waitTimer = null
    }

    Component {
        id: wizardData
        WizardData {}
    }

    ExchangeTimer {
        id: timer
        onExpired: JSL.ui.previos()
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 18
        text: qsTr("Следуйте инструкциям мастера для конфигурирования вент установки.")
    }
}
