import QtQuick

// Sends the pairing request and reports its outcome.
PairingTCPDeviceForm {
    id: page

    property var parameters
    property var connection
    property var settings
    property bool forwardVisible: false
    property string forwardUrl: "qrc:/DevInfo.qml"
    property var forwardParams: ({ parameters: page.parameters, connection: page.connection, settings: page.settings })
    property bool forwardReplace: true
    property string previosUrl: ""
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    // How the pairing went; the message follows it, a language switch too.
    property string pairingState: "pairing"
    property string pairingError: ""

    message: {
        switch (pairingState) {
        case "paired": return qsTr("Успешное сопряжение")
        case "failed": return qsTr("Ошибка сопряжения.") + pairingError
        default: return qsTr("Сопряжение с контроллером...")
        }
    }

    function pairing() {
        TCPMNG.pairing(page.connection.devIP, page.settings.identification.web.password, page.parameters.uid)
    }

    function onSuccess() {
        forwardVisible = true
        previosVisible = false
        busyIndicator = false
        pairingState = "paired"
        console.log(message)
    }

    function onError(text) {
        busyIndicator = false
        pairingError = text
        pairingState = "failed"
        console.log(message)
    }

    startTimer.onTriggered: page.pairing()

    Component.onCompleted: {
        busyIndicator = true
        TCPMNG.resetCallbacks()
        TCPMNG.successPairing.connect(page.onSuccess)
        TCPMNG.errorPairing.connect(page.onError)
        startTimer.start()
    }

    Component.onDestruction: {
        TCPMNG.successPairing.disconnect(page.onSuccess)
        TCPMNG.errorPairing.disconnect(page.onError)
    }
}
