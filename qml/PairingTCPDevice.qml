import QtQuick
import QtQuick.Controls
import "logic.js" as JSL

// Sends the pairing request a moment after it shows, and reports the answer to that request.
PairingTCPDeviceForm {
    id: page

    property var parameters
    property var connection
    property var settings
    property bool forwardVisible: pairingState === "paired"
    property string forwardUrl: "qrc:/DevInfo.qml"
    property var forwardParams: ({ parameters: page.parameters, connection: page.connection, settings: page.settings })
    property bool forwardReplace: true
    property string previosUrl: ""
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: pairingState !== "paired"
    // How the pairing went; the message follows it, a language switch too.
    property string pairingState: "pairing"
    property string pairingError: ""
    // The number of the request this page sent; 0 before it goes out. Answers to other
    // requests (one a page left earlier made) are not this page's.
    property int request: 0
    // The page has left the stack: it sends nothing more and shows no answer.
    property bool leftStack: false

    message: {
        switch (pairingState) {
        case "paired": return qsTr("Успешное сопряжение")
        case "failed": return qsTr("Ошибка сопряжения.") + pairingError
        default: return qsTr("Сопряжение с контроллером...")
        }
    }
    busyIndicator: pairingState === "pairing"

    function pairing() {
        if (leftStack || request !== 0)
            return
        request = TCPMNG.pairing(page.connection.devIP, page.settings.identification.web.password, page.parameters.uid)
    }

    function onAnswer(id, paired, error) {
        if (leftStack || request === 0 || id !== request)
            return
        pairingError = paired ? "" : error
        pairingState = paired ? "paired" : "failed"
        console.log(message)
    }

    startTimer.onTriggered: page.pairing()

    // Popped or replaced, the page still shows while it slides out: a request not yet sent
    // is never sent. Under the settings the page stays, and its request goes out.
    StackView.onDeactivating: {
        if (!JSL.onStack(page)) {
            leftStack = true
            startTimer.stop()
        }
    }

    Component.onCompleted: {
        TCPMNG.resetCallbacks()
        TCPMNG.pairingAnswered.connect(page.onAnswer)
        startTimer.start()
    }

    Component.onDestruction: TCPMNG.pairingAnswered.disconnect(page.onAnswer)
}
