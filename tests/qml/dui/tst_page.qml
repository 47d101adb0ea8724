import QtQuick
import QtQuick.Controls
import Orvix
import Brantel
import "../common"

Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "Page"
        host: app
        when: windowShown

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            GROUP.rights = CloudMember.Owner
        }

        function test_emptyDescription() {
            const screen = openScreen("emptydescription.json")
            compare(screen.header.title.text, "")
            compare(screen.header.subTitle.text, "")
            // Only the journal link of the initial screen, hidden while the device raises no alarm.
            const list = elementsOf(screen)
            compare(list.length, 1)
            compare(list[0].url, "vcontrol://DeviceJournal")
            verify(!list[0].visible)
            verify(screen.header.visible)
        }

        function test_sectionsInOrder() {
            const screen = openScreen("elements.json")
            const list = elementsOf(screen)
            compare(screen.header.title.text, "")
            compare(screen.header.subTitle.text, "Главный экран")
            compare(list[0].subtype, "title")
            compare(list[list.length - 2].properties.text, "Подвал экрана")
            compare(list[list.length - 1].url, "vcontrol://DeviceJournal")
            // The unknown subtype builds nothing; the records after it are there.
            verify(list.every(function(e) { return e.subtype !== "unknown" }))
            verify(element(screen, "Дни") !== null)
            // A record without permissions gets every right.
            const perms = list[0].permissions
            for (const name of ["uid_User", "uid_AdvancedUser", "uid_Admin"])
                verify(perms[name].view === true && perms[name].edit === true)
        }

        // The pusher's properties reach the page while it is made; its elements are still
        // made once: a task that runs at once has run once.
        function test_elementsMadeOnce_data() {
            return [
                { tag: "preloads off", preloads: false },
                { tag: "preloads on", preloads: true }
            ]
        }

        function test_elementsMadeOnce(data) {
            const screen = openScreen("elements.json", data.preloads, "counted")
            tryVerify(function() { return elementsOf(screen).length === 1 })
            compare(DATA.variable("e4").value, 1)
        }

        function test_stateOverlay_data() {
            return [
                { tag: "initialisation", state: CloudDevice.InitializationRequired, title: "Подключение к %1...", detail: "Это может занять несколько минут.", busy: true, level: -1 },
                { tag: "pairing", state: CloudDevice.RepairedRequired, title: "Требуется сопряжение c %1.", detail: "Выполните повторный поиск устройства в сети.", busy: false, level: 0 },
                { tag: "timeout", state: CloudDevice.ConnectTimeout, title: "Нет связи с %1.", detail: "Проверьте доступ к сети.", busy: false, level: 1 },
                { tag: "connecting", state: CloudDevice.Connecting, title: "Подключение к %1...", detail: "Это может занять несколько минут.", busy: true, level: -1 },
                { tag: "loading", state: CloudDevice.Loading, title: "Загрузка данных из %1...", detail: "Это может занять несколько минут.", busy: true, level: -1 },
                { tag: "empty", state: CloudDevice.ReadyButEmpty, title: "Управление %1 недоступно.", detail: "Отсутствует визуализация для проекта.", busy: false, level: 2 },
                { tag: "ready, values awaited", state: CloudDevice.Ready, title: "Загрузка данных из %1...", detail: "Это может занять несколько минут.", busy: true, level: -1 }
            ]
        }

        function test_stateOverlay(data) {
            const screen = openScreen("elements.json", true)
            DEVICE.name = "Котёл"
            verify(DeviceDriver.setState(data.state))
            const overlay = findChild(screen, "deviceStateOverlay")
            tryCompare(overlay, "visible", true)
            verify(!screen.header.visible)
            compare(findChild(screen, "stateTitle").text, data.title.arg("Котёл"))
            compare(findChild(screen, "stateDetail").text, data.detail)
            compare(findChild(screen, "stateBusy").visible, data.busy)
            const colours = ["#FF4256", "#FFBD00", "#0066FF"]
            const icon = findChild(screen, "statusIcon")
            if (data.level < 0) {
                compare(icon.source.toString(), "")
            } else {
                verify(icon.source.toString().length > 0)
                verify(Qt.colorEqual(icon.color, colours[data.level]))
            }
            DEVICE.name = ""
        }

        function test_overlayLeavesWhenValuesArrive() {
            const screen = openScreen("elements.json", true)
            const overlay = findChild(screen, "deviceStateOverlay")
            verify(overlay.visible)
            arrive("a0", 1)
            verify(overlay.visible)
            arrive("b1", 2)
            tryCompare(overlay, "visible", false)
            verify(screen.header.visible)
            // No ring of a hidden overlay turns: the screen at rest draws nothing.
            for (const name of ["stateBusy", "lockBusy", "preloadBusy"])
                verify(!findChild(screen, name).spinning, name)
        }

        function test_noPreloadsNoOverlay() {
            const screen = openScreen("elements.json", false)
            verify(DeviceDriver.setState(CloudDevice.Loading))
            verify(!findChild(screen, "deviceStateOverlay").visible)
            verify(screen.header.visible)
            verify(DeviceDriver.setState(CloudDevice.Ready))
        }

        function test_lock() {
            const screen = openScreen("elements.json")
            DEVICE.name = "Котёл"
            const overlay = findChild(screen, "longOperation")
            screen.lock.show()
            verify(overlay.visible)
            compare(findChild(screen, "lockTitle").text, "Выполнение в Котёл...")
            screen.lock.show("Запись")
            compare(findChild(screen, "lockTitle").text, "Запись")
            screen.lock.hide()
            verify(!overlay.visible)
            screen.lock.hide()
            verify(!overlay.visible)
            // Nobody hides it: the timer does, with a toast.
            findChild(screen, "lockTimer").interval = 20
            screen.lock.show()
            tryCompare(overlay, "visible", false)
            compare(app.toast.text, "Таймаут блокировки приложения")
            DEVICE.name = ""
        }

        function test_newHmiIndexClosesScreens() {
            const first = openScreen("elements.json")
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: "other" }, StackView.Immediate)
            const second = app.stack.currentItem
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: "main" }, StackView.Immediate)
            compare(app.stack.depth, 3)
            DEVICE.hmiIndex = -1
            compare(app.stack.depth, 3)
            DEVICE.hmiIndex = -2
            tryCompare(app.stack, "depth", 1)
            compare(app.stack.currentItem, first)
        }

        function test_closeButtonGoesToFirstPage() {
            openScreen("elements.json", true)
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: "other" }, StackView.Immediate)
            const screen = app.stack.currentItem
            verify(DeviceDriver.setState(CloudDevice.ConnectTimeout))
            const close = findChild(screen, "closeButton")
            tryCompare(close, "visible", true)
            verify(!findChild(screen, "journalButton").visible)
            mouseClick(close)
            tryCompare(app.stack, "depth", 1)
            verify(DeviceDriver.setState(CloudDevice.Ready))
        }
    }
}
