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

    function pairing() {
        TCPMNG.pairing(page.connection.devIP, page.settings.identification.web.password, page.parameters.uid)
    }

    function onSuccess() {
        forwardVisible = true
        previosVisible = false
        busyIndicator = false
        message = qsTr("Успешное сопряжение")
        console.log(message)
    }

    function onError(text) {
        busyIndicator = false
        message = qsTr("Ошибка сопряжения.") + text
        console.log(message)
    }

    startTimer.onTriggered: page.pairing()

    Component.onCompleted: {
        busyIndicator = true
        message = qsTr("Сопряжение с контроллером...")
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
