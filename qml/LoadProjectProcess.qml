import QtQuick
import "logic.js" as JSL

// Programs the controller through the programming service and shows how it goes.
LoadProjectProcessForm {
    id: page

    property var connection: ({})
    property var parameters: ({})
    property var settings: ({})
    property string binfile: ""
    property bool resetEEPROM: false
    property bool needPairing: true
    property bool lock: false
    property string forwardCaption: qsTr("Новый поиск >>>")
    property bool forwardVisible: false
    property string forwardUrl: "qrc:/ConfigDevSearch.qml"
    property bool forwardReplace: true
    property bool forwardHome: true
    // While the load runs Back cancels it; afterwards it only goes back.
    property bool finished: false
    property string previosCaption: finished ? qsTr("<<< Назад") : qsTr("<<< Отмена")
    property bool previosVisible: true

    signal leaving()

    function finish(text) {
        window.longProcess = false
        indicator = false
        page.text = text
        forwardVisible = true
        finished = true
    }

    function onMessage(msg, uid) {
        page.text = msg
    }

    function onEndLoad(result, uid) {
        finish(String(result))
    }

    function onError(result, uid) {
        finish(result.errorDetail)
        // The controller asks for pairing again: forget the stale record.
        if (result.errorCode === 8)
            window.clearPairing(uid)
    }

    Component.onCompleted: {
        window.longProcess = true
        JSL.loadProject({
            connection: page.connection, parameters: page.parameters, settings: page.settings,
            binFilePath: page.binfile, resetEEPROM: page.resetEEPROM, needPairing: page.needPairing,
            lock: page.lock, message: page.onMessage, endload: page.onEndLoad, error: page.onError,
            abort: page.leaving
        })
    }

    Component.onDestruction: {
        window.longProcess = false
        LOADER.onMessage.disconnect(page.onMessage)
        LOADER.onEndLoad.disconnect(page.onEndLoad)
        LOADER.onError.disconnect(page.onError)
        page.leaving()
    }
}
