import QtQuick
import QtQuick.Controls
// Qualified: unqualified, its own Page and the other controls would replace those of
// QtQuick.Controls in this file.
import QtQuick.Controls.Universal as U
import QtQuick.Layouts
import "qrc:/logic.js" as JSL
import "logic.js" as JSL_CFG
import "Components"

// The wizard's first page: it makes the wizard state and reads the controller's
// configuration. Forward shows only once this visit's read has succeeded, so that the
// description's initial values never reach the controller in place of its own. A read
// that failed is said so, and can be made again.
WizardPage {
    id: page

    property bool readDone: false
    property bool reading: false
    property bool readFailed: false
    property alias waitTimer: timer
    // What this page puts into the library's hook slots.
    readonly property var hooks: ({ "updateData": function() { page.updateData() }, "waitTimer": timer })

    function updateData() {
        readDone = true
    }

    function onActivated(direction) {
        wizard.setStep("start")
        if (!direction)
            return
        readDone = false
        readFailed = false
        reading = true
        JSL_CFG.readConfig(JSL, connection, parameters, readEnded)
        timer.watch()
    }

    function readAgain() {
        if (reading)
            return
        readFailed = false
        reading = true
        JSL_CFG.readAgain(JSL, readEnded)
        timer.watch()
    }

    function readEnded(ok) {
        reading = false
        readFailed = !ok
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardStart.qml"
    // The state lives as long as a page of the wizard holds it, so that pages going
    // after the start page never see it vanish.
    wizard: wizardData.createObject(null)
    forwardVisible: readDone

    Component.onCompleted: {
        // The opener's forwardUrl has replaced this page's own target.
        forwardUrl = "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddHeater.qml"
        JSL_CFG.enter(JSL, hooks)
    }
    Component.onDestruction: JSL_CFG.leave(JSL, hooks)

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

    ColumnLayout {
        objectName: "readFailure"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: page.readFailed
        spacing: 12

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: U.Universal.color(U.Universal.Red)
            text: qsTr("Не удалось прочитать настройки из контроллера. Проверьте связь с контроллером и прочитайте их ещё раз, или вернитесь назад.")
        }
        Button {
            objectName: "readAgainButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Прочитать ещё раз")
            enabled: !page.reading
            onClicked: page.readAgain()
        }
    }
}
