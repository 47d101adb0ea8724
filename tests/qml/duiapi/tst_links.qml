import QtQuick
import QtQuick.Controls
import Orvix
import Brantel
import "../common"
import "../dui"

Item {
    id: root
    width: 1024
    // Tall enough that every link of the screen is on it, for the clicks.
    height: 1600

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "Links"
        host: app
        when: windowShown

        readonly property string arrow: "qrc:/vcontrol/resources/SVG/icon__arrow-r_shape.svg"
        readonly property string newTab: "qrc:/vcontrol/resources/SVG/icon__new-tab_shape.svg"
        readonly property string mail: "qrc:/vcontrol/resources/SVG/icon__mail_shape.svg"
        readonly property string phone: "qrc:/vcontrol/resources/SVG/icon__phone_shape.svg"

        function clearLog() {
            RECORDER.clear()
        }

        function init() {
            URLS.clear()
            app.toast.hide()
        }

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            GROUP.rights = CloudMember.Owner
        }

        function settle() {
            tryCompare(app.stack, "busy", false)
            waitForRendering(app.stack.currentItem)
        }

        // Clicks the links of these captions one after the other, each on the page then on top.
        function follow(captions) {
            for (const caption of captions) {
                const link = element(app.stack.currentItem, caption)
                verify(link, caption)
                click(link)
                settle()
            }
        }

        function screens() {
            const list = []
            for (let i = 0; i < app.stack.depth; ++i)
                list.push(app.stack.get(i, StackView.ForceLoad).hmiScreenId)
            return list
        }

        function test_icons_data() {
            return [
                { tag: "https", caption: "Сайт", icon: newTab },
                { tag: "http", caption: "Сайт http", icon: newTab },
                { tag: "tel", caption: "Телефон", icon: phone },
                { tag: "mailto", caption: "Почта", icon: mail },
                { tag: "smsto", caption: "СМС", icon: mail },
                { tag: "file", caption: "Файл", icon: arrow },
                { tag: "screen", caption: "Другой экран", icon: arrow },
                { tag: "screen and address", caption: "Экран и адрес", icon: arrow },
                { tag: "vcontrol", caption: "Задача", icon: arrow }
            ]
        }

        function test_icons(data) {
            const screen = openScreen("links.json")
            compare(String(findChild(element(screen, data.caption), "icon").source), data.icon)
        }

        function test_targets_data() {
            return [
                { tag: "screen before address", captions: ["Экран и адрес"], screens: [null, "other"], urls: [] },
                { tag: "direct to the initial screen pops back", captions: ["Другой экран", "Главный прямо"],
                  screens: [null], urls: [] },
                { tag: "direct to the open screen stays", captions: ["Главный прямо"], screens: [null], urls: [] },
                { tag: "without direct pushes", captions: ["Другой экран", "Главный"],
                  screens: [null, "other", "main"], urls: [] },
                { tag: "direct, none open, pushes", captions: ["Другой экран", "Третий прямо"],
                  screens: [null, "other", "third"], urls: [] },
                { tag: "https", captions: ["Сайт"], screens: [null], urls: ["https://example.org/a"] },
                { tag: "http", captions: ["Сайт http"], screens: [null], urls: ["http://example.org/b"] },
                { tag: "mailto", captions: ["Почта"], screens: [null], urls: ["mailto:service@example.org"] },
                { tag: "tel", captions: ["Телефон"], screens: [null], urls: ["tel:+70000000000"] },
                { tag: "smsto", captions: ["СМС"], screens: [null], urls: ["smsto:+70000000000:text"] },
                { tag: "file", captions: ["Файл"], screens: [null], urls: [] },
                { tag: "file in capitals", captions: ["Файл заглавными"], screens: [null], urls: [] },
                { tag: "file after a space", captions: ["Файл с пробелом"], screens: [null], urls: [] },
                { tag: "javascript", captions: ["Скрипт"], screens: [null], urls: [] },
                { tag: "unknown command", captions: ["Неизвестная команда"], screens: [null], urls: [] }
            ]
        }

        function test_targets(data) {
            openScreen("links.json")
            follow(data.captions)
            compare(screens(), data.screens)
            compare(URLS.urls, data.urls)
        }

        // A link follows the edit right, whatever the description says of "enabled".
        function test_viewerCannotFollow() {
            GROUP.rights = CloudMember.User
            const screen = openScreen("links.json")
            const link = element(screen, "Только просмотр")
            verify(link.visible)
            compare(link.enabled, false)
            compare(link.opacity, 0.4)
            click(link)
            settle()
            compare(screens(), [null])
            GROUP.rights = CloudMember.Admin
            compare(link.opacity, 1)
            click(link)
            settle()
            compare(screens(), [null, "other"])
        }

        function test_taskLinks() {
            const screen = openScreen("links.json")
            arrive("e4", 0)
            // No task has the empty tag; the untagged task is not reachable by name.
            follow(["Задача без имени"])
            compare(DEVICE.hmiVariable("e4").value, 0)
            follow(["Задача"])
            compare(DEVICE.hmiVariable("e4").value, 1)
            compare(app.stack.depth, 1)
        }

        // The journal needs a navigation page on the host's stack; without one nothing moves.
        function test_journalWithoutNavigation() {
            app.cloud.alarmNotifyDevices = [{ mac: DEVICE.uid }]
            const screen = openScreen("links.json")
            const journal = elementsOf(screen).filter(function(item) {
                return item.url === "vcontrol://DeviceJournal"
            })[0]
            tryCompare(journal, "visible", true)
            journal.redirect()
            compare(app.stack.depth, 1)
            app.cloud.alarmNotifyDevices = []
        }

        function openPasswordPage(caption) {
            openScreen("links.json")
            follow([caption])
            const page = app.stack.currentItem
            compare(page.objectName, "DUIPasswordProtect")
            tryVerify(function() { return findChild(page, "passwordField").activeFocus })
            compare(app.menu.lastChecked, "navigation")
            return page
        }

        function test_password_data() {
            return [
                { tag: "right", caption: "Пароль", typed: "1234", screens: [null, "other"], toast: false },
                { tag: "wrong", caption: "Пароль", typed: "12345", screens: [null], toast: true },
                { tag: "number matches its text", caption: "Пароль числом", typed: "5678", screens: [null, "other"],
                  toast: false },
                // Enter does nothing while Go is disabled, whatever the password.
                { tag: "Enter, empty field, password 0", caption: "Пароль ноль", typed: "", enter: true,
                  screens: [null, undefined], toast: false, stays: true },
                { tag: "Enter, empty field, password text", caption: "Пароль", typed: "", enter: true,
                  screens: [null, undefined], toast: false, stays: true },
                // Compared as text: nothing but the digits of the number opens it.
                { tag: "blank, password 0", caption: "Пароль ноль", typed: " ", screens: [null], toast: true },
                { tag: "00, password 0", caption: "Пароль ноль", typed: "00", screens: [null], toast: true },
                { tag: "0, password 0", caption: "Пароль ноль", typed: "0", screens: [null, "other"], toast: false },
                { tag: "Enter, right", caption: "Пароль", typed: "1234", enter: true, screens: [null, "other"],
                  toast: false }
            ]
        }

        function test_password(data) {
            const page = openPasswordPage(data.caption)
            const field = findChild(page, "passwordField")
            const go = findChild(page, "redirect")
            for (const key of data.typed)
                keyClick(key)
            compare(field.text, data.typed)
            compare(go.enabled, data.typed !== "")
            if (data.enter)
                keyClick(Qt.Key_Return)
            else
                click(go)
            settle()
            compare(screens(), data.screens)
            if (data.stays)
                compare(app.stack.currentItem, page)
            if (data.toast) {
                compare(app.toast.text, "Неверный пароль")
                tryCompare(app.toast, "opacity", 1)
            } else {
                compare(app.toast.opacity, 0)
            }
        }

        function test_passwordCancel() {
            const page = openPasswordPage("Пароль")
            keyClick("1")
            click(findChild(page, "cancel"))
            settle()
            compare(screens(), [null])
            compare(app.toast.opacity, 0)
        }

        function test_passwordShown() {
            const page = openPasswordPage("Пароль")
            const field = findChild(page, "passwordField")
            const eye = findChild(page, "showPassword")
            compare(field.echoMode, TextInput.Password)
            compare(String(eye.icon.source), "qrc:/vcontrol/resources/SVG/icon__seen-not_shape.svg")
            click(eye)
            compare(field.echoMode, TextInput.Normal)
            compare(String(eye.icon.source), "qrc:/vcontrol/resources/SVG/icon__seen_shape.svg")
            click(eye)
            compare(field.echoMode, TextInput.Password)
        }
    }
}
