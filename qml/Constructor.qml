import QtQuick
import QtQuick.Controls
import Orvix 1.0 as Orvix
import Brantel 1.0 as Brantel
import Quorvel 1.0
import "logic.js" as JSL
import "savereport.js" as SaveReport
import "vcontrol/DUI/schedulerhold.js" as PollingHold

// Host of the DUI pages. They reach it as `app` and read the members a cloud session
// would give them; here those are fixed: one navigation group with owner rights, no
// personalisation, no alarms.
Page {
    id: app

    required property bool isConstructor
    required property string start
    required property Brantel.CloudDevice device
    required property string entropy
    property string configFile
    property var connection
    property var settings
    property var parameters
    property bool showPreloads: true
    property string currentUrl: "qrc:/Constructor.qml"

    property string previosCaption: qsTr("<<< Закрыть")
    property bool previosVisible: false
    property string forwardCaption: qsTr("Закрыть")
    property bool forwardVisible: true
    property var toolbarButtons: [
        { icon: "qrc:/resources/save.svg", text: qsTr("Сохранить данные в файл"),
          action: function () { app.writeToFile() } },
        { icon: "qrc:/resources/open.svg", text: qsTr("Прочитать из файла"),
          action: function () { app.readFromFile() } }
    ]

    property var hmiScreenId: null
    property var selectedItems: []
    property string deviceHash
    // Its screens tell the user of a value that did not reach the device; the main window
    // tells it on every other page.
    readonly property bool tellsDeviceWrites: true

    // The screens stand on a stack inside the sandbox: a description's script does not
    // reach the file access, the key store, the loader or the port managers.
    readonly property StackView stack: sandbox.item
    property alias toast: toastLabel
    property alias group: navigationGroup
    property alias navigation: navigationResource
    property alias style: styleObject
    property alias cloud: cloudObject
    property alias menu: menuObject
    property alias navMoveContainer: moveContainer

    // The host shows its texts in Russian in both languages, its error page too.
    readonly property var errorTexts: ({ title: qsTr("Внимание"), heading: qsTr("Ошибка"), previos: qsTr("<<< Назад") })

    signal selectItem(string itemEditorName, int modifiers)
    signal propertyItem(string itemEditorName)

    function setSelectedItems(items) {
        selectedItems = items
    }

    function createTimer(page, interval, repeat, running) {
        var timer = Qt.createQmlObject("import QtQuick; Timer {}", page, "createTimer")
        timer.interval = interval === undefined ? 1000 : interval
        timer.repeat = repeat === undefined ? true : repeat
        timer.running = running === undefined ? true : running
        return timer
    }

    function calcDeviceHash() {
        deviceHash = DATA.calcHash()
    }

    function topIsError() {
        return JSL.ui.nav.currentItem instanceof ErrorMsg
    }

    // A page that is gone leaves a null or empty wrapper behind.
    function alive(item) {
        return item !== null && item !== undefined && item.lock !== undefined
    }

    function asyncReadFromDevice(page, groupName, delay) {
        var timer = null
        var endStep = function (ok) {
            if (ok) {
                app.calcDeviceHash()
            } else if (!app.topIsError()) {
                // A device that stays silent fails every read; one message is enough.
                JSL.showError(qsTr("Не удалось прочитать настройки из устройства"), false, app.errorTexts)
            }
            if (!delay) {
                if (app.alive(page))
                    page.lock.hide()
            } else if (timer && app.alive(page)) {
                timer.restart()
            }
        }
        var readStep = function (tag) {
            console.log("asyncReadFromDevice", tag)
            hostExchanges.run("modbus", endStep, function () {
                // Without Modbus variables no read would ever end.
                if (!DATA.getTransport("modbus"))
                    return false
                console.log("asyncReadFromDevice syncFrom", DATA.syncFrom("modbus", ["Main1", "Main2"]))
            })
        }
        if (!delay) {
            page.lock.show(qsTr("Подождите, идет загрузка переменных из устройства"))
        } else {
            timer = createTimer(page, delay, false, false)
            timer.triggered.connect(function () { readStep("delayed") })
        }
        readStep("initial")
    }

    function asyncWriteToDevice(page, groupName) {
        // Why nothing was sent: a value given that its variable could not hold.
        var refused = ""
        var endStep = function (ok) {
            // The link stops the write at the first request the device refuses: what it took.
            var told = ok ? null : SaveReport.outcome(DATA)
            if (DATA.getTransport("modbus"))
                DATA.syncStop("modbus")
            if (ok)
                app.calcDeviceHash()
            else
                JSL.showError(qsTr("Не удалось записать переменные в устройство") + (refused !== "" ? "\n" + refused : "")
                              + (told !== null ? "\n" + SaveReport.sentences(told, null, true) : ""), false, app.errorTexts)
            if (app.alive(page))
                page.lock.hide()
        }
        page.lock.show(qsTr("Подождите, идет запись переменных в устройства"))
        var names = groupName === "" || groupName === undefined || groupName === null ? undefined : groupName
        hostExchanges.run("modbus", endStep, function () {
            if (!DATA.getTransport("modbus"))
                return false
            refused = DATA.refusal(names)
            if (refused !== "")
                return false
            console.log("asyncWriteToDevice syncTo", DATA.syncTo("modbus", names))
        })
    }

    // A cancelled dialog leaves the wait page quietly; any other failure says why, beneath the
    // page's own heading. A screen without a configuration link has nothing to save or read.
    function endSyncFile(ok) {
        var reason = ok ? "" : JSL.fileError(DATA, "constructorfile")
        if (ok || (reason === "" && DATA.getTransport("constructorfile")))
            JSL.ui.previos()
        else
            JSL.showError("Ошибка чтения/сохранения файла конфигурации" + (reason !== "" ? "\n" + reason : ""),
                          true, errorTexts)
    }

    function fileSync(toFile, text) {
        hostExchanges.run("constructorfile", endSyncFile, function () {
            JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: text }, replace: false })
            // An empty screen has no configuration link, and nothing would end the wait.
            if (!DATA.getTransport("constructorfile"))
                return false
            if (toFile)
                DATA.syncTo("constructorfile")
            else
                DATA.syncFrom("constructorfile")
        })
    }

    function writeToFile() {
        fileSync(true, "Запись настроек в файл")
    }

    function readFromFile() {
        fileSync(false, "Чтение настроек из файла")
    }

    function onForward() {
        leaveScreens()
        JSL.ui.previos()
        return true
    }

    // The window's close leaves them so too.
    function beforeClose() {
        leaveScreens()
    }

    // "Закрыть" leaves the pages above the first screen as Back leaves them, so that what
    // they write on leaving (a schedule entry whose editor is open) goes to the device; the
    // data source is emptied once those writes have ended.
    function leaveScreens() {
        var screens = sandbox.item
        if (screens && screens.depth > 1)
            screens.pop(screens.get(0), StackView.Immediate)
    }

    function onActivated(direction) {
    }

    // The page takes its size from the stack only after it is complete: the style keeps
    // the first size the page has.
    function takeStyleSize() {
        if (styleObject.sized || app.width <= 0 || app.height <= 0)
            return
        styleObject.sized = true
        if (styleObject.isMobile) {
            styleObject.height = Math.max(app.width, app.height)
            styleObject.width = Math.min(app.width, app.height)
        } else {
            styleObject.width = app.width
            styleObject.height = app.height
        }
    }

    title: qsTr("Конфигурирование")
    background: Item {}

    onWidthChanged: takeStyleSize()
    onHeightChanged: takeStyleSize()

    Component.onCompleted: {
        takeStyleSize()
        DATA.clear()
        var serial = !!connection && connection.protocol === "RS485"
        device.address = serial ? connection.addr : 0
        device.setDUIProject(configFile)
        var modbus = DATA.getTransport("modbus")
        if (modbus && connection) {
            if (serial) {
                modbus.port = connection.port
                modbus.baudrate = connection.baudrate
                modbus.parity = connection.parity
            } else {
                modbus.devIP = connection.devIP
            }
        }
        var configuration = DATA.getTransport("constructorfile")
        if (configuration)
            configuration.duiFile = device.duiFile
        stack.push("qrc:/vcontrol/Pages/DUI.qml",
                       { device: device, group: navigationGroup, hmiScreenId: null },
                       StackView.Immediate)
    }

    // A description's script the guard stopped or holds back: the user hears of it over the
    // screen he is on, in his language, by the rule and its figure, whatever the script was
    // doing; when a page of the main window stands above the host (an error page), once he is
    // back. The guard tells the rule of many runs once while it goes on.
    property string stopMessage: ""

    function tellStop() {
        if (stopMessage === "" || (JSL.ui.nav && JSL.ui.nav.currentItem && JSL.ui.nav.currentItem !== app))
            return
        toastLabel.show(stopMessage)
        stopMessage = ""
    }

    Connections {
        target: ScriptGuard
        function onStopped(reason, bound, what) {
            if (reason === ScriptGuard.MemoryStop)
                app.stopMessage = qsTranslate("ScriptGuard", "Скрипт устройства остановлен: за один его запуск память программы выросла больше чем на %1 МиБ").arg(bound)
            else if (reason === ScriptGuard.ShareStop)
                app.stopMessage = qsTranslate("ScriptGuard", "Скрипт устройства сдерживается: его запуски заняли больше половины времени программы за последние %1 с").arg(bound)
            else
                app.stopMessage = qsTranslate("ScriptGuard", "Скрипт устройства остановлен: один его запуск занимал программу дольше %1 мс").arg(bound)
            app.tellStop()
        }
    }

    StackView.onActivated: tellStop()

    Component.onDestruction: {
        hostExchanges.dropAll()
        // Values set just before "Закрыть" go on to the device: the data source is emptied
        // once their writes have ended, and the user hears of one that failed wherever he is.
        if (device && device.dataSource === DATA && typeof device.clearDataSourceAfterWrites === "function") {
            device.clearDataSourceAfterWrites()
        } else {
            DATA.syncStop()
            DATA.clear()
        }
    }

    // The host's exchanges, each in its turn (JSL.exchange): polling is held off while one
    // runs, and the periodic reads that ran before run again after it, as a schedule
    // screen holds them. Not a member of `app`: the descriptions' scripts reach only the
    // operations above.
    QtObject {
        id: hostExchanges

        // Those still waiting or running, each { entry, held }, so that a closed host
        // leaves none behind and no polling held off.
        property var pending: []

        function run(source, end, start) {
            var record = { entry: null, held: false }
            record.entry = JSL.exchange(DATA, source, function (ok) {
                hostExchanges.forget(record)
                try {
                    end(ok)
                } finally {
                    record.held = false
                    PollingHold.release(DATA)
                }
            }, function () {
                PollingHold.hold(DATA)
                record.held = true
                return start()
            })
            // An exchange that ended within the call is gone already.
            if (JSL.exchangePending(record.entry))
                pending = pending.concat([record])
        }

        function forget(record) {
            var at = pending.indexOf(record)
            if (at < 0)
                return
            var rest = pending.slice()
            rest.splice(at, 1)
            pending = rest
        }

        // Out of turn before they are stopped: a stopped exchange would end as failed.
        function dropAll() {
            var records = pending
            pending = []
            for (var i = 0; i < records.length; ++i) {
                JSL.dropExchange(records[i].entry)
                if (records[i].held)
                    PollingHold.release(DATA)
            }
        }
    }

    Orvix.CloudGroup {
        id: navigationGroup

        property string name: qsTr("Навигация")
        property int id: -1
        property int rights: Orvix.CloudMember.Owner
        property var privileges: []

        function resource(name) {
            return name === "navigation" ? navigationResource : undefined
        }
    }

    Orvix.CloudResource {
        id: navigationResource

        property var asJsonValue: [app.device.toJsonObject()]
    }

    QtObject {
        id: styleObject

        property bool sized: false
        property real width: 0
        property real height: 0
        readonly property real outer: Math.max(width, height)
        readonly property real inner: Math.min(width, height)
        readonly property bool isMobile: false
        readonly property bool highlightCurrentFocus: Qt.platform.os === "tvos"
    }

    QtObject {
        id: cloudObject

        property var alarmNotifyDevices: []
        readonly property QtObject navigations: QtObject {
            property var rootNavigation: navigationResource.asJsonValue
        }

        function removePersonalization(path) {
        }

        function setPersonalization(path, value) {
        }

        function group(groupId) {
            return navigationGroup
        }
    }

    QtObject {
        id: menuObject

        function setChecked(name) {
        }
    }

    QtObject {
        id: moveContainer

        property int groupUID: -1
        property var items: []
        readonly property int count: items ? items.length : 0
        property bool moving: false

        function highlight(type, uid) {
            var list = items ? items : []
            for (var i = 0; i < list.length; ++i) {
                if (list[i] && list[i].type === type && list[i].uid === uid)
                    return false
            }
            return type === "group"
        }
    }

    ScriptSandbox {
        id: sandbox

        anchors.fill: parent

        content: Component {
            StackView {
                function popToPageType(type, operation, fromEnd) {
                    if (operation === undefined)
                        operation = StackView.Immediate
                    if (fromEnd === undefined)
                        fromEnd = true
                    if (fromEnd) {
                        for (var i = depth - 1; i >= 0; --i) {
                            var page = get(i, StackView.DontLoad)
                            if (page instanceof type) {
                                if (depth > 1)
                                    pop(page, operation)
                                return
                            }
                        }
                        return
                    }
                    for (var j = 0; j < depth; ++j) {
                        var lower = get(j, StackView.DontLoad)
                        if (lower instanceof type) {
                            pop(lower, operation)
                            return
                        }
                    }
                }

                function pushOverlay(item, properties, operation) {
                    var current = currentItem
                    if (!current || current.overlayEnabled === undefined)
                        return null
                    current.overlayEnabled = true
                    return operation === undefined ? push(item, properties) : push(item, properties, operation)
                }
            }
        }

        Label {
            id: toastLabel

            function show(message) {
                text = message
                opacity = 1
                toastTimer.restart()
            }

            function hide() {
                toastTimer.stop()
                opacity = 0
            }

            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32
            width: Math.min(implicitWidth, parent.width - 32)
            z: 1
            padding: 16
            opacity: 0
            visible: opacity !== 0
            color: "black"
            font.pointSize: 16
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            background: Rectangle {
                color: "white"
                radius: 10
            }

            Behavior on opacity {
                NumberAnimation {}
            }

            Timer {
                id: toastTimer
                interval: 2500
                onTriggered: toastLabel.hide()
            }
        }
    }
}
