import QtQuick
import QtQuick.Controls
import "logic.js" as JSL
import "devices.js" as DEVICES

// Scans the chosen COM port and hands the device found to the information page.
ComSearchForm {
    id: page

    property var connection: ({})
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: false
    property string forwardUrl: "qrc:/DevInfo.qml"
    property string previosCaption: qsTr("<<< Отмена")
    property bool previosVisible: true
    property bool started: false
    // Left by the user or by a move of the stack: nothing of this search acts any more.
    property bool stopped: false
    // A failed search replaces this page; Back leads to a new one.
    readonly property var errorTexts: ({ heading: qsTr("Ошибка поиска"), previos: qsTr("<<< Новый поиск") })

    signal leaving()

    function keepPortSettings(record) {
        appSettings.port = record.connection.port
        appSettings.speed = String(record.connection.baudrate)
        appSettings.parity = record.connection.parity
        appSettings.address = record.connection.addr
    }

    // Stops listening and lets the port go at once: the page is being left, and its pop
    // takes a moment in which a result must not move the pages or touch the settings.
    function stop() {
        if (stopped)
            return
        stopped = true
        SPMNG.foundDevice.disconnect(page.onFound)
        SPMNG.progressSearch.disconnect(page.onProgress)
        page.leaving()
    }

    function onPrevios() {
        stop()
        return false
    }

    function onFound(record) {
        if (stopped)
            return
        if (record.error !== 0) {
            JSL.showError(record.errorDetail, true, errorTexts)
            return
        }
        record.connection.protocol = page.connection.protocol
        var known = record.parameters.hwType in DEVICES.devices
        // A damaged project is still a known model; the information page offers the load.
        if (record.parameters.invalidProject === true) {
            if (!known) {
                JSL.showError(qsTr("Неизвестный контроллер"), true, errorTexts)
                return
            }
            keepPortSettings(record)
            JSL.ui.forward({ url: "qrc:/DevInfo.qml", params: record, replace: true })
            return
        }
        if (record.parameters.swType !== 4) {
            JSL.showError(qsTr("Незарегистрированный контроллер"), true, errorTexts)
            return
        }
        if (known) {
            keepPortSettings(record)
            JSL.ui.forward({ url: "qrc:/DevInfo.qml", params: record, replace: true })
            return
        }
        JSL.showError(qsTr("Неизвестный контроллер"), true, errorTexts)
    }

    function onProgress(p) {
        if (stopped)
            return
        progress = "Вариант " + (p.position + 1) + " из " + p.count + ". Параметры порта: " + p.baudrate + " " + p.parity
    }

    function onActivated(forward) {
        if (started || stopped)
            return
        started = true
        JSL.searchMethods["COM"]({
            address: page.connection.addr !== undefined ? page.connection.addr : 0,
            port: page.connection.port,
            speed: page.connection.baudrate,
            parity: page.connection.parity,
            callback: page.onFound,
            delegate: page.onProgress,
            abort: page.leaving
        })
    }

    // Popped by whatever means: the page is off the stack before its pop is over.
    StackView.onDeactivating: {
        if (!JSL.onStack(page))
            stop()
    }

    // A report that arrives after the page is gone must not move the pages.
    Component.onDestruction: stop()
}
