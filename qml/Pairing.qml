import QtQuick
import QtQuick.Controls
import "logic.js" as JSL

// Takes the device's master password for pairing.
PairingForm {
    id: page

    property var parameters
    property var connection
    property var settings
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property string forwardUrl: "qrc:/DevInfo.qml"
    property bool forwardReplace: false
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true

    function onForward() {
        var s = page.settings ? page.settings : {}
        if (!s.identification)
            s.identification = {}
        if (!s.identification.web)
            s.identification.web = {}
        s.identification.web.password = page.password
        JSL.ui.forward({
            url: "qrc:/PairingTCPDevice.qml",
            params: { connection: page.connection, parameters: page.parameters, settings: s,
                      forwardUrl: page.forwardUrl },
            replace: true
        })
        return true
    }

    showPasswordBtn.onClicked: TCPMNG.showPairingCode(page.connection.devIP)
    // Enter in the field is Forward, while the page is the one on top, also as it slides in:
    // a key held down goes on to the field as the page slides out.
    passwordField.onAccepted: {
        if (page.StackView.view && page.StackView.view.currentItem === page)
            window.goForward()
    }

    // The password is typed at once, also when the page shows again after the settings.
    StackView.onActivated: passwordField.forceActiveFocus()

    Component.onCompleted: {
        TCPMNG.showPairingCode(page.connection.devIP)
        for (var key in page.parameters)
            console.log(key, page.parameters[key])
        passwordField.forceActiveFocus()
    }
}
