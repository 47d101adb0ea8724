import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import QtQuick.Window
import Quorvel
import "Components"
import "logic.js" as JSL
import "devices.js" as DEVICES

ApplicationWindow {
    id: window

    // Where the window is put, written each time one is made: a category of its own.
    LoggingCategory {
        id: placementLog
        name: "quorvel.window.placement"
    }

    property bool longProcess: false
    property var forwardUrl
    property var forwardParams
    property int borderWidth: 5
    property int previousX
    property int previousY
    // How the window ends the program; tests put a recorder here.
    property var quitApplication: function () { Qt.quit() }
    // How the window opens an address in the browser, false when it cannot; tests put a
    // recorder here.
    property var openExternally: function (url) { return Qt.openUrlExternally(url) }

    readonly property Item currentPage: stackView.currentItem
    readonly property bool darkTheme: CUSTOMIZATION.darkTheme()
    readonly property bool windowed: window.visibility === Window.Windowed
    // The second press of a double click whose first press moved the page lands on a page
    // the user has not seen yet, or on a button the move slid under the pointer: a press
    // where that press was, within this long of the move being done, does nothing. Counted
    // from the move, not from the first press: on a slow PC the page may take longer than
    // this to build, and the second press waits meanwhile. Any other press acts at once.
    // 0: every press acts.
    property int settleInterval: Qt.styleHints.mouseDoubleClickInterval
    // The press on the window's buttons that acted last ({button, x, y, time, moves, moved}),
    // and the press whose click is on its way.
    property var actingPress: null
    property var pendingPress: null
    // Page moves so far: a press that acted and was followed by one moved the page.
    property int pageMoves: 0
    // When the last page move was done (Date.now()), its page built and in place.
    property double moveDoneAt: 0
    // Bumped by the page library when its part of the rule changes.
    property int movesRevision: 0
    readonly property var movesHook: function () {
        window.movesRevision++
        window.noteMoveDone()
    }
    // The stack takes a move now: the page library is not inside one, and none waits.
    readonly property bool stackTakesMoves: {
        void movesRevision
        return !(JSL.ui.nav === stackView && JSL.stackMoving())
    }
    // A press on the window's buttons acts wherever it lands: the stack takes moves, and
    // no press moved the page within the double-click interval.
    readonly property bool navigationSettled: stackTakesMoves
            && !(echoTimer.running && actingPress !== null && actingPress.moves !== pageMoves)

    function activatWindow() {
        window.show()
        window.raise()
        window.requestActivate()
    }

    function entryOf(parameters) {
        if (!parameters || !(parameters.hwType in DEVICES.devices))
            return undefined
        return DEVICES.devices[parameters.hwType]
    }

    function isHighlighting(parameters) {
        var entry = entryOf(parameters)
        return entry !== undefined && entry.highlighting === true
    }

    function isPairing(parameters, modbusTcpAccess) {
        var entry = entryOf(parameters)
        if (entry !== undefined && "pairing" in entry && entry.pairing === false)
            return -1
        if ((Number(modbusTcpAccess) >>> 0) === 0xFFFFFFFF)
            return -1
        var password = appSettings.value("Authorization/" + parameters.uid + "t", -1)
        console.log("isPairing - ", parameters.uid, password)
        return Number(password) >= 0 ? 1 : 0
    }

    function clearPairing(uin) {
        appSettings.setValue("Authorization/" + uin + "m", -1)
        appSettings.setValue("Authorization/" + uin + "t", -1)
    }

    function maximizid() {
        if (window.visibility === Window.Maximized) {
            window.showNormal()
            appSettings.maximezed = false
        } else {
            appSettings.maximezed = true
            window.showMaximized()
        }
    }

    function setWidthWindow(w) {
        window.width = Math.max(w, window.minimumWidth)
    }

    function setHeightWindow(h) {
        window.height = Math.max(h, window.minimumHeight)
    }

    function pageMember(name) {
        var page = stackView.currentItem
        return page ? page[name] : undefined
    }

    function activateTop(forward) {
        var page = stackView.currentItem
        if (page && typeof page.onActivated === "function")
            page.onActivated(forward)
    }

    // A press on one of the window's buttons that move the page: noted, and judged against
    // the press that moved the page last. null: the press ended without a click.
    function notePress(button) {
        if (!button) {
            pendingPress = null
            return
        }
        var at = button.mapToItem(window.contentItem, button.pressX, button.pressY)
        var now = Date.now()
        var last = actingPress
        var near = Qt.styleHints.mouseDoubleClickDistance
        // Where that press was: on the same button (its caption may have changed its size
        // under the pointer), or on what the move put in its place. The rest's own timer bounds
        // it too: the wall clock may be set back meanwhile.
        var echo = last !== null && settleInterval > 0 && last.moves !== pageMoves && echoTimer.running
                && now - Math.max(last.time, moveDoneAt) < settleInterval
                && (button === last.button || (Math.abs(at.x - last.x) <= near && Math.abs(at.y - last.y) <= near))
        pendingPress = { button: button, x: at.x, y: at.y, time: now, moves: pageMoves, echo: echo, moved: false }
    }

    // The click of a button that moves the page: `act` runs unless its press was the second
    // of a double click whose first moved the page. A click without a press (a key, a
    // script) acts.
    function pressAct(button, act) {
        var press = pendingPress !== null && pendingPress.button === button ? pendingPress : null
        pendingPress = null
        if (press !== null && press.echo)
            return
        if (press !== null) {
            actingPress = press
            echoTimer.restart()
        }
        act()
        // What the press moved has been built by now: a second press that waited for it
        // counts from here.
        noteMoveDone()
    }

    // A page move has been done: the rest a press where the acting one was keeps counts
    // from now. That press's own move, which may come later than the press (a device
    // answers first), and the moves that follow it within the rest (a wait page replaced);
    // not a move long after, nor one when no press has moved the page.
    function noteMoveDone() {
        var press = actingPress
        if (press === null || press.moves === pageMoves || (press.moved && !echoTimer.running))
            return
        press.moved = true
        moveDoneAt = Date.now()
        echoTimer.restart()
    }

    function goBack() {
        if (!stackTakesMoves)
            return
        var page = stackView.currentItem
        if (typeof page.onApply === "function")
            page.onApply()
        if (typeof page.onPrevios === "function" && page.onPrevios() === true)
            return
        var params = page.previosParams
        var url = page.previosUrl
        JSL.changeStack(function () {
            if (url) {
                var target = stackView.find(function (item) { return item.currentUrl === url })
                stackView.pop(target ? target : null)
            } else {
                stackView.pop()
            }
        })
        // The page below gets the keys it has; the others are skipped.
        JSL.assignParams(stackView.currentItem, params)
        activateTop(false)
    }

    function goForward() {
        if (!stackTakesMoves)
            return
        var page = stackView.currentItem
        if (typeof page.onApply === "function")
            page.onApply()
        if (typeof page.onForward === "function" && page.onForward() === true)
            return
        window.forwardUrl = page.forwardUrl
        window.forwardParams = page.forwardParams
        var props = JSL.pageParams(window.forwardUrl, window.forwardParams)
        JSL.changeStack(function () {
            if (page.forwardHome === true)
                stackView.pop(null)
            if (stackView.currentItem.forwardReplace === true)
                stackView.replace(window.forwardUrl, props)
            else
                stackView.push(window.forwardUrl, props)
        })
        activateTop(true)
    }

    // Without a browser the help cannot open: the user is told where it is instead.
    function openHelp() {
        if (!stackTakesMoves)
            return
        var address = CUSTOMIZATION.getWebHelp()
        if (window.openExternally(address) === false) {
            helpDlg.copyText = address
            helpDlg.open()
        }
    }

    function runToolAction(action) {
        if (stackTakesMoves && typeof action === "function")
            action()
    }

    // The settings page goes over the current page, whose edits are committed first: coming
    // back, a page rebuilds itself from the data source.
    function openSettings() {
        if (!stackTakesMoves)
            return
        if (window.longProcess) {
            blockSettingDlg.open()
            return
        }
        var page = stackView.currentItem
        if (page && typeof page.onApply === "function")
            page.onApply()
        JSL.ui.open({ url: "qrc:/Settings.qml", params: {} })
    }

    // A page's background of the window's own colour is left undrawn: the window's clear
    // shows that colour already, and a rectangle the size of the page, drawn again at every
    // frame, is under software GL a good part of what a blinking marker costs.
    function quietBackground(page) {
        var back = page ? page.background : null
        if (!back || back.color === undefined || back.radius === undefined)
            return
        if (!back.gradient && back.radius === 0 && back.opacity === 1
                && Qt.colorEqual(back.color, window.color))
            back.visible = false
    }

    // Puts a window stored off every screen back on the primary one.
    function correctPosition() {
        console.log(placementLog, "Корректировка положения окна...")
        var screens = Qt.application.screens
        for (var i = 0; i < screens.length; ++i) {
            var s = screens[i]
            if (window.x < s.virtualX + s.width && window.x + window.width > s.virtualX
                    && window.y < s.virtualY + s.height && window.y + window.height > s.virtualY) {
                console.log(placementLog, "Окно находится на экране", i, "(" + s.name + ")")
                setWidthWindow(window.width)
                setHeightWindow(window.height)
                return
            }
        }
        console.log("Окно вне зоны видимости, перемещаем на основной экран")
        if (screens.length === 0)
            return
        var primary = screens[0]
        window.width = Math.min(800, 0.8 * primary.width)
        window.height = Math.min(600, 0.8 * primary.height)
        window.x = primary.virtualX + (primary.width - window.width) / 2
        window.y = primary.virtualY + (primary.height - window.height) / 2
    }

    function resizeBy(strip, dx, dy) {
        if (strip.left) {
            window.x += dx
            setWidthWindow(window.width - dx)
        } else if (strip.right) {
            setWidthWindow(window.width + dx)
        }
        if (strip.top) {
            window.y += dy
            setHeightWindow(window.height - dy)
        } else if (strip.bottom) {
            setHeightWindow(window.height + dy)
        }
    }

    width: 800
    height: 600
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    flags: Qt.FramelessWindowHint | Qt.Window
    title: CUSTOMIZATION.applicationName()
    Universal.theme: darkTheme ? Universal.Dark : Universal.Light

    // What ending the program now would leave behind in a device, in the words of the page
    // the user works on: the page on top, or the one under an error page or the settings
    // shown over it. Empty when nothing.
    function closeWarning() {
        for (var i = stackView.depth - 1; i >= 0; --i) {
            var page = stackView.get(i, StackView.DontLoad)
            if (!page)
                return ""
            if (typeof page.closeWarning === "function")
                return String(page.closeWarning() || "")
            if (page.currentUrl !== undefined && page.currentUrl !== "qrc:/Settings.qml")
                return ""
        }
        return ""
    }

    // The page's edits are kept, and a changed configuration is offered for saving first:
    // true when nothing holds the program open.
    function mayEnd() {
        var page = stackView.currentItem
        if (page && typeof page.onApply === "function")
            page.onApply()
        if (typeof JSL.isModifiedFile === "function" && JSL.isModifiedFile() === true) {
            prevertCloseDlg.open()
            return false
        }
        return true
    }

    onClosing: function (close) {
        // What the page writes when it is left (a DUI schedule entry open in its editor) goes
        // to the device first; closing then waits for that write as for any other.
        var leaving = stackView.currentItem
        if (leaving && typeof leaving.beforeClose === "function")
            leaving.beforeClose()
        // An exchange cut off by the end of the program loses what it carried, and a save
        // asked for now would hear the end of that exchange for its own. So would a value
        // set on a DUI screen whose write is still on its way.
        if (window.longProcess || JSL.exchangeBusy()
                || (typeof DEVICE !== "undefined" && DEVICE && DEVICE.hmiWritesInFlight > 0)) {
            close.accepted = false
            blockCloseDlg.open()
            return
        }
        var warning = closeWarning()
        if (warning !== "") {
            close.accepted = false
            closeWarningDlg.text = warning + "<br><br>" + qsTr("Закрыть программу?")
            closeWarningDlg.open()
            return
        }
        if (!mayEnd())
            close.accepted = false
        else
            JSL.releaseDeviceLink(stackView)
    }

    // The program ends: the port a device page's link holds goes back to the system first.
    function endProgram() {
        JSL.releaseDeviceLink(stackView)
        window.quitApplication()
    }

    Component.onCompleted: {
        var background = CUSTOMIZATION.backgroundColor()
        if (background !== "")
            window.Universal.background = background

        JSL.ui.nav = stackView
        JSL.movesChanged = window.movesHook
        window.movesRevision++
        JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        JSL.SPMNG = SPMNG
        JSL.TCPMNG = TCPMNG
        LOADER.devices = DEVICES.devices
        JSL.LOADER = LOADER
        JSL.DATA = DATA
        JSL.pageProperties = PageProperties

        console.log(placementLog, "Загружены настройки окна:", window.x, window.y, window.width, window.height,
                    appSettings.maximezed)
        if (appSettings.maximezed) {
            window.width = window.minimumWidth
            window.height = window.minimumHeight
            var screen = Qt.application.screens.length > 0 ? Qt.application.screens[0] : null
            if (screen) {
                window.x += screen.width / 2 - window.width / 2
                window.y += screen.height / 2 - window.height / 2
            }
            window.visibility = Window.Maximized
        } else {
            correctPosition()
        }
    }

    Component.onDestruction: {
        if (JSL.movesChanged === window.movesHook)
            JSL.movesChanged = null
    }

    AppSettings {
        id: appSettings

        property alias x: window.x
        property alias y: window.y
        property alias width: window.width
        property alias height: window.height
        property bool maximezed: false
        property string port: ""
        property string speed: "9600"
        property int parity: 2
        property int address: 247
        property bool fixAddress: false
        property string protocol: "RS485"
        property url folderProject
        property url folderConfig
        property url sourceBinFile
        property int loadBinMode: 0
        property int proxyMode: 0
        property string ipProxy: "192.168.1.1"
        property int portProxy: 80
        property int personBeforeLoadProject: 0
        property string language: "ru"
    }

    FocusInSight {
        window: window
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: window.darkTheme ? "darkgray" : "lightgray"
        z: 10
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        Rectangle {
            id: titleBar
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            color: window.darkTheme ? "#2d2d30" : "#f0f0f0"

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressed: function (mouse) {
                    window.previousX = mouse.x
                    window.previousY = mouse.y
                }
                onPositionChanged: function (mouse) {
                    if (window.windowed && (mouse.buttons & Qt.LeftButton)) {
                        window.x += mouse.x - window.previousX
                        window.y += mouse.y - window.previousY
                    }
                }
                onClicked: function (mouse) {
                    if (mouse.button === Qt.RightButton)
                        systemMenu.openAt(titleBar, mouse.x, mouse.y)
                }
                onDoubleClicked: function (mouse) {
                    if (mouse.button === Qt.LeftButton)
                        window.maximizid()
                }
            }

            Image {
                id: appIcon
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: titleBar.height
                height: titleBar.height
                sourceSize.width: titleBar.height
                sourceSize.height: titleBar.height
                source: "qrc:/mainframe.ico"
                fillMode: Image.PreserveAspectFit
            }

            Label {
                property bool mayElide: true
                anchors.left: appIcon.right
                anchors.leftMargin: 10
                anchors.right: titleButtons.left
                anchors.verticalCenter: parent.verticalCenter
                text: window.title
                color: window.darkTheme ? "white" : "black"
                elide: Text.ElideRight
            }

            Row {
                id: titleButtons
                anchors.right: parent.right
                height: parent.height
                spacing: 10

                TitleBarButton {
                    height: titleBar.height
                    iconSource: "qrc:/resources/min.svg"
                    tooltip: qsTr("Свернуть")
                    onClicked: window.showMinimized()
                }
                TitleBarButton {
                    objectName: "maximizeButton"
                    height: titleBar.height
                    iconSource: window.visibility === Window.Maximized ? "qrc:/resources/max2.svg" : "qrc:/resources/max.svg"
                    tooltip: window.visibility === Window.Maximized ? qsTr("Восстановить") : qsTr("Развернуть")
                    onClicked: window.maximizid()
                }
                TitleBarButton {
                    objectName: "closeButton"
                    height: titleBar.height
                    iconSource: "qrc:/resources/close.svg"
                    tooltip: qsTr("Закрыть")
                    isCloseButton: true
                    onClicked: window.close()
                }
            }
        }

        ToolBar {
            id: topBar
            Layout.fillWidth: true
            Layout.preferredHeight: 50

            RowLayout {
                anchors.fill: parent
                spacing: 0

                Repeater {
                    model: window.currentPage && window.currentPage.toolbarButtons ? window.currentPage.toolbarButtons : []
                    ToolButton {
                        id: toolButton
                        Layout.fillHeight: true
                        Layout.preferredWidth: 50
                        icon.source: modelData.icon
                        icon.width: 32
                        icon.height: 32
                        ToolTip.visible: hovered && modelData.text !== undefined && modelData.text !== ""
                        ToolTip.text: modelData.text !== undefined ? modelData.text : ""
                        onPressed: window.notePress(toolButton)
                        onCanceled: window.notePress(null)
                        onClicked: window.pressAct(toolButton, function () { window.runToolAction(modelData.action) })
                        // The second click of a double click does nothing more.
                        onDoubleClicked: {}
                    }
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    id: helpButton
                    objectName: "helpButton"
                    Layout.fillHeight: true
                    Layout.preferredWidth: 50
                    visible: CUSTOMIZATION.getWebHelp() !== ""
                    icon.source: "qrc:/resources/help.svg"
                    icon.width: 32
                    icon.height: 32
                    onPressed: window.notePress(helpButton)
                    onCanceled: window.notePress(null)
                    onClicked: window.pressAct(helpButton, window.openHelp)
                    onDoubleClicked: {}
                }
                ToolButton {
                    id: settingsButton
                    objectName: "settingsButton"
                    Layout.fillHeight: true
                    Layout.preferredWidth: 50
                    visible: !(window.currentPage && window.currentPage.currentUrl === "qrc:/Settings.qml")
                    icon.source: "qrc:/resources/gear.svg"
                    icon.width: 32
                    icon.height: 32
                    onPressed: window.notePress(settingsButton)
                    onCanceled: window.notePress(null)
                    onClicked: window.pressAct(settingsButton, window.openSettings)
                    onDoubleClicked: {}
                }
            }

            Label {
                objectName: "pageTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 300)
                elide: Text.ElideRight
                font.pixelSize: 20
                text: window.currentPage && window.currentPage.title ? window.currentPage.title : qsTr("Страница")
            }
        }

        StackView {
            id: stackView
            Layout.fillWidth: true
            Layout.fillHeight: true
            initialItem: CUSTOMIZATION.startPage()
            onCurrentItemChanged: {
                window.pageMoves++
                window.quietBackground(currentItem)
                window.noteMoveDone()
            }
        }

        ToolBar {
            id: bottomBar
            Layout.fillWidth: true

            Button {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 2
                anchors.leftMargin: 8
                visible: window.currentPage ? window.currentPage.previosVisible === true : false
                text: window.currentPage && window.currentPage.previosCaption ? window.currentPage.previosCaption : qsTr("<<< Назад")
                onPressed: window.notePress(backButton)
                onCanceled: window.notePress(null)
                onClicked: window.pressAct(backButton, window.goBack)
                // The second press of a double click, as the platform times it from the
                // presses themselves, is no click of its own however late it is handled.
                onDoubleClicked: {}
            }
            Button {
                id: forwardButton
                objectName: "forwardButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 2
                anchors.rightMargin: 8
                visible: window.currentPage ? window.currentPage.forwardVisible === true : false
                // A page holds Forward back while its input is not acceptable.
                enabled: window.currentPage ? window.currentPage.forwardEnabled !== false : false
                text: window.currentPage && window.currentPage.forwardCaption ? window.currentPage.forwardCaption : "Вперед >>>"
                onPressed: window.notePress(forwardButton)
                onCanceled: window.notePress(null)
                onClicked: window.pressAct(forwardButton, window.goForward)
                onDoubleClicked: {}
            }
            implicitHeight: 48
        }
    }

    // Resize strips along the edges and at the corners, over the content.
    Repeater {
        model: [
            { left: true, top: true, shape: Qt.SizeFDiagCursor },
            { top: true, shape: Qt.SizeVerCursor },
            { right: true, top: true, shape: Qt.SizeBDiagCursor },
            { left: true, shape: Qt.SizeHorCursor },
            { right: true, shape: Qt.SizeHorCursor },
            { left: true, bottom: true, shape: Qt.SizeBDiagCursor },
            { bottom: true, shape: Qt.SizeVerCursor },
            { right: true, bottom: true, shape: Qt.SizeFDiagCursor }
        ]
        MouseArea {
            z: 20
            x: modelData.left ? 0 : (modelData.right ? window.width - window.borderWidth : window.borderWidth)
            y: modelData.top ? 0 : (modelData.bottom ? window.height - window.borderWidth : window.borderWidth)
            width: modelData.left || modelData.right ? window.borderWidth : window.width - 2 * window.borderWidth
            height: modelData.top || modelData.bottom ? window.borderWidth : window.height - 2 * window.borderWidth
            enabled: window.windowed
            cursorShape: modelData.shape
            onPressed: function (mouse) {
                window.previousX = mouse.x
                window.previousY = mouse.y
            }
            onPositionChanged: function (mouse) {
                window.resizeBy(modelData, mouse.x - window.previousX, mouse.y - window.previousY)
            }
        }
    }

    Timer {
        id: echoTimer
        interval: window.settleInterval
    }

    SystemMenu {
        id: systemMenu
        target: window
    }

    MessageBox {
        id: blockCloseDlg
        objectName: "blockCloseDlg"
        settleInterval: window.settleInterval
        text: "Закрытие программы невозможно, дождитесь завершения процесса."
    }

    MessageBox {
        id: blockSettingDlg
        objectName: "blockSettingDlg"
        settleInterval: window.settleInterval
        text: "Открытие настроек временно заблокировано, дождитесь завершения процесса."
    }

    // Something of the user's work stays in a device when the program ends (outputs left in
    // calibration): told what and how it ends, the user closes or stays.
    MessageBox {
        id: closeWarningDlg
        objectName: "closeWarningDlg"
        settleInterval: window.settleInterval
        title: qsTr("Перед закрытием программы")
        standardButtons: Dialog.Yes | Dialog.No
        onAccepted: {
            if (window.mayEnd())
                Qt.callLater(window.endProgram)
        }
    }

    MessageBox {
        id: helpDlg
        objectName: "helpDlg"
        settleInterval: window.settleInterval
        title: qsTr("Справка")
        text: qsTr("Не удалось открыть справку: в системе не найден браузер. Справка находится по адресу:")
    }

    MessageBox {
        id: prevertCloseDlg
        objectName: "prevertCloseDlg"
        settleInterval: window.settleInterval
        title: "Закрытие программы"
        text: "Конфигурация контроллера была изменена.<br>Сохранить изменения в файл?"
        standardButtons: Dialog.Yes | Dialog.No
        // Only a save that succeeded lets the program end; otherwise the changes stay open.
        onAccepted: {
            JSL.writeToFile(function (ok) {
                if (ok === true)
                    Qt.callLater(window.endProgram)
            })
        }
        // Only No ends the program unsaved; Escape or a click beside the box only closes it.
        Connections {
            target: prevertCloseDlg.footer
            function onClicked(button) {
                if (button === prevertCloseDlg.standardButton(Dialog.No))
                    Qt.callLater(window.endProgram)
            }
        }
    }

    // A short message over the current page, asked for through INFO.toastShow.
    Popup {
        id: toast
        objectName: "toast"
        property alias text: toastText.text

        function show(message) {
            toast.text = message
            toast.open()
            toastTimer.restart()
        }

        x: Math.round((window.width - width) / 2)
        y: window.height - height - 72
        width: Math.min(window.width - 40, toastText.implicitWidth + 40)
        closePolicy: Popup.NoAutoClose
        background: Rectangle {
            radius: 6
            color: "#333333"
            opacity: 0.9
        }
        Label {
            id: toastText
            width: parent.width
            color: "white"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Timer {
            id: toastTimer
            interval: 2500
            onTriggered: toast.close()
        }
        Connections {
            target: INFO
            function onToast(text) {
                toast.show(text)
            }
        }
        // A value set on a DUI screen that did not reach the device, told on the page the
        // user is on: the DUI host's screens tell it themselves.
        Connections {
            target: typeof DEVICE !== "undefined" ? DEVICE : null
            ignoreUnknownSignals: true
            function onHmiWriteFailed(varId, caption, errorText, unconfirmed) {
                if (window.currentPage && window.currentPage.tellsDeviceWrites === true)
                    return
                // Sent with no word of the device, it may hold the value: not "not written".
                if (unconfirmed)
                    toast.show(caption !== ""
                               ? qsTr("Устройство не подтвердило запись значения «%1»: %2").arg(caption).arg(errorText)
                               : qsTr("Устройство не подтвердило запись значения: %1").arg(errorText))
                else
                    toast.show(caption !== ""
                               ? qsTr("Значение «%1» не записано в устройство: %2").arg(caption).arg(errorText)
                               : qsTr("Значение не записано в устройство: %1").arg(errorText))
            }
        }
    }
}
