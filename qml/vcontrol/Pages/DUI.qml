import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvix
import Brantel
import Quorvel 1.0
import "../Components"
import "../DUI"
import "../DUI/dui.js" as Dui

// One HMI screen of the device's description: its records become elements in one column.
Page {
    id: page

    required property var group
    required property var device
    required property var hmiScreenId
    readonly property bool isDuiPage: true
    property int hmiIndex: page.device ? page.device.hmiIndex : -1
    property var hmiScreen: {
        if (!page.device)
            return {}
        const id = page.hmiScreenId !== null && page.hmiScreenId !== undefined
                 ? page.hmiScreenId : (page.device.hmiInitialScreenId || "")
        const screen = page.device.openHMIScreen(id)
        return screen && typeof screen === "object" ? screen : {}
    }
    property bool overlayEnabled: false
    property alias lock: longOperation
    readonly property bool preloads: typeof app === "undefined" || app.showPreloads !== false
    readonly property bool anyOverlay: deviceStateOverlay.visible || longOperation.visible || controlsPreloadOverlay.visible
    readonly property string deviceName: page.device && page.device.name ? page.device.name : ""
    readonly property string screenCaption: page.hmiScreen.caption === undefined || page.hmiScreen.caption === null
                                            ? "" : String(page.hmiScreen.caption)

    // A record as the elements need it; a model fixes each role's type by its first record,
    // so "any" becomes the full record here rather than in the element.
    function prepare(source) {
        const record = Object.assign({}, source)
        record.type = typeof record.type === "string" ? record.type : ""
        record.subtype = typeof record.subtype === "string" ? record.subtype : ""
        record.properties = record.properties !== null && typeof record.properties === "object"
                && !(record.properties instanceof Array) ? record.properties : {}
        record.device = page.device
        record.cloudGroup = page.group
        if (record.permissions === undefined || record.permissions === "any")
            record.permissions = Dui.fullPermissions()
        else if (record.permissions === null || typeof record.permissions !== "object")
            record.permissions = {}
        return record
    }

    // Building the screen is the program's work, also when the description's script asked for
    // it: the guard does not count it to the script.
    function buildRecords() {
        ScriptGuard.build(page.makeRecords)
    }

    function makeRecords() {
        const list = []
        for (const section of ["header", "content", "footer"]) {
            const records = page.hmiScreen[section]
            if (!(records instanceof Array))
                continue
            for (const record of records) {
                if (record !== null && typeof record === "object" && !(record instanceof Array))
                    list.push(page.prepare(record))
            }
        }
        if (page.hmiScreenId === null || page.hmiScreenId === undefined) {
            list.push(page.prepare({
                "type": "control", "subtype": "link",
                "properties": { "url": "vcontrol://DeviceJournal", "caption": qsTr("Открыть журнал"), "separatorLine": false }
            }))
        }
        page.container = list
    }

    function appendNext() {
        if (page.container === null)
            return
        if (page.container.length > 0) {
            const record = page.container.shift()
            if (record.type === "control" && record.subtype === "schedulerItem")
                page.showPreload()
            controls.append(record)
            Qt.callLater(page.appendNext)
        } else {
            hideAnimation.stop()
            showAnimation.stop()
            controlsPreloadOverlay.visible = false
        }
    }

    function fill() {
        ScriptGuard.build(page.fillNow)
    }

    function fillNow() {
        controls.clear()
        if (page.container === null || page.container === undefined)
            return
        page.initiated = Date.now()
        if (!page.preloads) {
            for (const record of page.container)
                controls.append(record)
        } else {
            Qt.callLater(page.appendNext)
        }
    }

    function showPreload() {
        hideAnimation.stop()
        showAnimation.restart()
    }

    function hidePreload() {
        showAnimation.stop()
        hideAnimation.restart()
    }

    function elementAdded(index) {
        const left = page.container ? page.container.length : 0
        if (Date.now() - page.initiated > 150 && left / (index + 1) > 0.5
                && !controlsPreloadOverlay.visible && page.preloads)
            page.showPreload()
        if (left === 0 && controlsPreloadOverlay.visible)
            page.hidePreload()
    }

    property var initiated: null
    property var container: null
    // The pusher's properties arrive while the page is created and change the screen
    // once more; the elements are built once, when the page is complete.
    property bool complete: false

    onHmiScreenChanged: {
        if (page.complete)
            buildRecords()
    }
    onContainerChanged: fill()
    onHmiIndexChanged: {
        if ((page.hmiScreenId === null || page.hmiScreenId === undefined) && page.hmiIndex !== -1
                && page.StackView.index >= 0 && page.StackView.index < app.stack.depth - 1)
            app.stack.pop(page)
    }
    Component.onCompleted: {
        page.complete = true
        buildRecords()
    }

    StackView.onActivated: {
        page.overlayEnabled = false
        app.menu.setChecked("navigation")
    }
    StackView.onDeactivated: {
        if (page.overlayEnabled) {
            page.x = 0
            page.y = 0
        }
    }
    StackView.visible: app.stack.currentItem === page || page.overlayEnabled

    background: null

    header: VHeader {
        visible: !page.anyOverlay
        title.text: page.deviceName
        subTitle.text: page.screenCaption
    }

    ListModel {
        id: controls
    }

    // A value that did not reach the device: the topmost screen says so, over whatever page
    // of the host is on top of it; the element shows what the device holds.
    Connections {
        target: page.device
        ignoreUnknownSignals: true
        function onHmiWriteFailed(varId, caption, errorText, unconfirmed) {
            if (!page.topScreen())
                return
            // Sent with no word of the device, it may hold the value: not "not written".
            if (unconfirmed)
                app.toast.show(caption !== ""
                               ? qsTr("Устройство не подтвердило запись значения «%1»: %2").arg(caption).arg(errorText)
                               : qsTr("Устройство не подтвердило запись значения: %1").arg(errorText))
            else
                app.toast.show(caption !== ""
                               ? qsTr("Значение «%1» не записано в устройство: %2").arg(caption).arg(errorText)
                               : qsTr("Не удалось записать значение в устройство: %1").arg(errorText))
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        visible: !page.anyOverlay
        enabled: !page.anyOverlay
        contentWidth: availableWidth

        ColumnLayout {
            x: 16
            width: scroll.availableWidth - 32
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
            }

            ColumnLayout {
                objectName: "elementColumn"
                Layout.fillWidth: true
                Layout.minimumHeight: (typeof app !== "undefined" ? app.style.height : 0) - (page.header ? page.header.height : 0)
                Layout.maximumWidth: typeof app !== "undefined" && app.style.outer > 0 ? app.style.outer : Number.POSITIVE_INFINITY
                Layout.alignment: Qt.AlignHCenter
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    Layout.minimumHeight: 56
                }

                DUIDelegateChooser {
                    id: chooser
                    spacing: 4
                    model: page.initiated !== null ? controls : null
                    onItemAdded: function(index, item) { page.elementAdded(index) }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 24
                }
            }
        }
    }

    component Overlay: Control {
        anchors.fill: parent
        topInset: 0
        leftInset: 0
        rightInset: 0
        bottomInset: 0
        topPadding: 0
        bottomPadding: 0
        leftPadding: 32
        rightPadding: 32
        background: Image {
            source: "qrc:/vcontrol/resources/PNG/background.png"
            antialiasing: true
        }
    }

    component OverlayTitle: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pointSize: 20
        font.bold: true
        color: "white"
    }

    component OverlayDetail: Label {
        Layout.topMargin: 16
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pointSize: 14
        color: "white"
    }

    Overlay {
        id: deviceStateOverlay
        objectName: "deviceStateOverlay"

        readonly property int state: page.device ? page.device.hmiState : CloudDevice.InitializationRequired
        readonly property bool waiting: page.device !== null && page.device !== undefined
                                        && page.device.hmiScreenWaitingValues.length > 0
        // The texts of Loading stand also for a ready device whose values are still awaited.
        readonly property int shownState: state === CloudDevice.Ready && waiting ? CloudDevice.Loading : state
        readonly property int level: state === CloudDevice.RepairedRequired ? 0
                                   : state === CloudDevice.ConnectTimeout ? 1
                                   : state === CloudDevice.ReadyButEmpty ? 2 : -1
        readonly property var levels: [
            { source: "qrc:/vcontrol/resources/SVG/icon__error_shape.svg", color: "#FF4256" },
            { source: "qrc:/vcontrol/resources/SVG/icon__alert_shape.svg", color: "#FFBD00" },
            { source: "qrc:/vcontrol/resources/SVG/icon__warning_shape.svg", color: "#0066FF" }
        ]

        z: 10
        visible: (state !== CloudDevice.Ready || waiting) && page.preloads
        onLevelChanged: pulse.restart()
        onVisibleChanged: {
            if (visible && page.overlayEnabled && app.stack.currentItem
                    && app.stack.currentItem.objectName === "DUIFieldEdit")
                app.stack.pop()
        }

        contentItem: ColumnLayout {
            OverlayTitle {
                objectName: "stateTitle"
                Layout.topMargin: 96
                text: {
                    switch (deviceStateOverlay.shownState) {
                    case CloudDevice.InitializationRequired:
                    case CloudDevice.Connecting:
                        return qsTr("Подключение к %1...").arg(page.deviceName)
                    case CloudDevice.RepairedRequired:
                        return qsTr("Требуется сопряжение c %1.").arg(page.deviceName)
                    case CloudDevice.ConnectTimeout:
                        return qsTr("Нет связи с %1.").arg(page.deviceName)
                    case CloudDevice.Loading:
                        return qsTr("Загрузка данных из %1...").arg(page.deviceName)
                    case CloudDevice.ReadyButEmpty:
                        return qsTr("Управление %1 недоступно.").arg(page.deviceName)
                    default:
                        return qsTr("Переход на стартовый экран.")
                    }
                }
            }
            OverlayDetail {
                objectName: "stateDetail"
                text: {
                    switch (deviceStateOverlay.shownState) {
                    case CloudDevice.RepairedRequired:
                        return qsTr("Выполните повторный поиск устройства в сети.")
                    case CloudDevice.ConnectTimeout:
                        return qsTr("Проверьте доступ к сети.")
                    case CloudDevice.ReadyButEmpty:
                        return qsTr("Отсутствует визуализация для проекта.")
                    case CloudDevice.Ready:
                        return ""
                    default:
                        return qsTr("Это может занять несколько минут.")
                    }
                }
            }
            VBusyIndicator {
                objectName: "stateBusy"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 56
                Layout.preferredWidth: 120
                Layout.preferredHeight: 120
                visible: deviceStateOverlay.shownState === CloudDevice.InitializationRequired
                         || deviceStateOverlay.shownState === CloudDevice.Connecting
                         || deviceStateOverlay.shownState === CloudDevice.Loading
            }
            VColorizedIcon {
                id: statusIcon
                objectName: "statusIcon"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 56
                Layout.preferredWidth: 120
                Layout.preferredHeight: 120
                width: 120
                height: 120
                source: deviceStateOverlay.level >= 0 ? deviceStateOverlay.levels[deviceStateOverlay.level].source : ""
                color: deviceStateOverlay.level >= 0 ? deviceStateOverlay.levels[deviceStateOverlay.level].color : "transparent"

                SequentialAnimation {
                    id: pulse
                    NumberAnimation { target: statusIcon; property: "scale"; from: 1.0; to: 1.2; duration: 50; easing.type: Easing.InOutCubic }
                    NumberAnimation { target: statusIcon; property: "opacity"; from: 1.0; to: 0.5; duration: 100; easing.type: Easing.InOutCubic }
                    NumberAnimation { target: statusIcon; property: "opacity"; from: 0.5; to: 1; duration: 100; easing.type: Easing.InOutCubic }
                    NumberAnimation { target: statusIcon; property: "scale"; from: 1.2; to: 1; duration: 50; easing.type: Easing.InOutCubic }
                }
            }
            Item { Layout.fillHeight: true }
            VButtonWhite {
                objectName: "journalButton"
                Layout.fillWidth: true
                Layout.leftMargin: -16
                Layout.rightMargin: -16
                Layout.preferredHeight: 56
                text: qsTr("Журнал")
                visible: deviceStateOverlay.level !== -1
                         && Dui.inAlarmList(typeof app === "undefined" ? null : app.cloud, page.device)
                onClicked: {
                    page.closeScreens()
                    app.stack.push("qrc:/vcontrol/Pages/DeviceJournal.qml", { device: page.device })
                }
            }
            VButton {
                objectName: "closeButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                text: qsTr("Закрыть")
                icon.source: "qrc:/vcontrol/resources/SVG/icon__close_shape.svg"
                onClicked: page.closeScreens()
            }
        }
    }

    Overlay {
        id: longOperation
        objectName: "longOperation"

        property var caption: null

        function show(caption) {
            longOperation.caption = caption === undefined ? null : caption
            longOperation.visible = true
            lockTimer.restart()
        }

        function hide() {
            lockTimer.stop()
            longOperation.visible = false
            longOperation.caption = null
        }

        z: 9
        visible: false

        Timer {
            id: lockTimer
            objectName: "lockTimer"
            interval: 60000
            onTriggered: {
                app.toast.show(qsTr("Таймаут блокировки приложения"))
                longOperation.hide()
            }
        }

        contentItem: ColumnLayout {
            OverlayTitle {
                objectName: "lockTitle"
                Layout.topMargin: 96
                text: longOperation.caption === null || longOperation.caption === undefined
                      ? qsTr("Выполнение в %1...").arg(page.deviceName) : String(longOperation.caption)
            }
            OverlayDetail {
                text: qsTr("Это может занять несколько минут. Не закрываете эту страницу.")
            }
            VBusyIndicator {
                objectName: "lockBusy"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 56
                Layout.preferredWidth: 120
                Layout.preferredHeight: 120
            }
            Item { Layout.fillHeight: true }
        }
    }

    Overlay {
        id: controlsPreloadOverlay
        objectName: "controlsPreloadOverlay"
        z: 5
        topPadding: 96
        visible: false

        contentItem: ColumnLayout {
            OverlayTitle {
                text: qsTr("Переход на экран %1...").arg(page.screenCaption)
            }
            OverlayDetail {
                text: qsTr("Это может занять несколько минут.")
            }
            VBusyIndicator {
                objectName: "preloadBusy"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 56
                Layout.preferredWidth: 120
                Layout.preferredHeight: 120
            }
            Item { Layout.fillHeight: true }
        }
    }

    SequentialAnimation {
        id: showAnimation
        PropertyAction { target: controlsPreloadOverlay; property: "opacity"; value: 0 }
        PropertyAction { target: controlsPreloadOverlay; property: "visible"; value: true }
        OpacityAnimator { target: controlsPreloadOverlay; from: 0; to: 1; duration: 25 }
    }

    SequentialAnimation {
        id: hideAnimation
        PropertyAction { target: controlsPreloadOverlay; property: "opacity"; value: 1 }
        OpacityAnimator { target: controlsPreloadOverlay; from: 1; to: 0; duration: 25 }
        PropertyAction { target: controlsPreloadOverlay; property: "visible"; value: false }
    }

    // Whether this is the uppermost screen page of the host's stack.
    function topScreen() {
        if (typeof app === "undefined" || !app.stack)
            return false
        for (let i = app.stack.depth - 1; i >= 0; --i) {
            const item = app.stack.get(i, StackView.DontLoad)
            if (item && item.isDuiPage === true)
                return item === page
        }
        return false
    }

    // No navigation page ships with the program: back to the first page.
    function closeScreens() {
        app.stack.pop(null, StackView.Immediate)
    }
}
