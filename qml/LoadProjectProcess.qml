import QtQuick
import QtQuick.Controls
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

    // The load starts once the page stands on the stack: a project read from the network
    // waits for its download inside the start, and the page must be there, with its Cancel.
    property bool started: false
    // This page's load runs; only then does leaving the page stop the programming service,
    // which may run a later page's load by the time this one is destroyed.
    property bool running: false
    // How the load ended, kept as a state ("done" or "failed"), and what the service knows of
    // the controller then: the end text is made from them, in the language of the moment.
    property string outcome: ""
    property string failure: ""
    property var controllerState: ({ programmingMode: 0, settingsReset: false })

    signal leaving()

    function start() {
        if (page.started)
            return
        page.started = true
        page.running = true
        window.longProcess = true
        JSL.loadProject({
            connection: page.connection, parameters: page.parameters, settings: page.settings,
            binFilePath: page.binfile, resetEEPROM: page.resetEEPROM, needPairing: page.needPairing,
            lock: page.lock, message: page.onMessage, endload: page.onEndLoad, error: page.onError,
            abort: page.leaving
        })
    }

    function stop() {
        if (!page.running)
            return
        page.running = false
        // The window may already be gone when the program or a test closes it.
        if (window)
            window.longProcess = false
        page.leaving()
    }

    function endText() {
        if (page.outcome !== "done")
            return page.failure
        // The service's own words, from its catalogue.
        var text = qsTranslate("LoadProjectCtrl", "Загрузка успешно завершена.")
        if (page.controllerState.settingsReset === true)
            text += qsTranslate("LoadProjectCtrl", "\nАдрес устройства установлен в 247, параметры всех портов - 9600/Чёт")
        return text
    }

    function finish(outcome) {
        page.running = false
        window.longProcess = false
        indicator = false
        // Of this page's controller: an error of the whole load carries another uid, or none.
        var own = page.parameters && page.parameters.uid !== undefined ? String(page.parameters.uid) : ""
        page.controllerState = LOADER.controllerState(own, page.connection)
        page.outcome = outcome
        page.text = Qt.binding(page.endText)
        forwardVisible = true
        finished = true
    }

    function onMessage(msg, uid) {
        page.text = msg
    }

    function onEndLoad(result, uid) {
        finish("done")
    }

    function onError(result, uid) {
        page.failure = result.errorDetail !== undefined ? String(result.errorDetail) : ""
        finish("failed")
        // The controller asks for pairing again: forget the stale record.
        if (result.errorCode === 8)
            window.clearPairing(uid)
    }

    programmingMode: page.controllerState.programmingMode !== undefined ? page.controllerState.programmingMode : 0

    // Activation comes from the end of the push animation; started there, the download's
    // wait would hold every animation of the window, the busy indicator's too.
    StackView.onActivated: Qt.callLater(page.start)
    // Cancel during a download ends it before the page goes.
    StackView.onDeactivating: page.stop()

    Component.onDestruction: {
        LOADER.onMessage.disconnect(page.onMessage)
        LOADER.onEndLoad.disconnect(page.onEndLoad)
        LOADER.onError.disconnect(page.onError)
        page.stop()
    }
}
