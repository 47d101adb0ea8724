import QtQuick
import QtQuick.Controls.Universal
import QtTest
import "qrc:/logic.js" as JSL

// The network search list, the pairing page and the pairing progress page.
MainWindowCase {
    id: testCase
    name: "NetworkSearch"

    AppSettingsProbe { id: store }

    function record(ip, hwType, extra) {
        var r = { error: 0, errorDetail: "",
                  connection: { protocol: "Ethernet", devIP: ip, devName: "dev-" + ip, devType: 1 },
                  parameters: { hwType: hwType, ver: 3, build: 35, swVersion: 4, swBuild: 12,
                                invalidProject: false, uid: "uid-" + ip },
                  settings: { modbusTcpAccess: 0, identification: { access: [{ login: "admin", password: 7 }] } } }
        for (var key in extra)
            r.parameters[key] = extra[key]
        return r
    }

    function openSearch() {
        return forwardTo("qrc:/TCPSearch.qml")
    }

    function rowIps(page) {
        var ips = []
        for (var i = 0; i < page.deviceModel.count; ++i)
            ips.push(page.recordAt(i).connection.devIP)
        return ips
    }

    function test_list_unique_and_sorted_as_text() {
        var page = openSearch()
        compare(TCPMNG.calls.map(function (c) { return c.name }), ["resetCallbacks", "mbSearch"])
        TCPMNG.foundDevice(record("192.168.1.9", 4864, { build: 1 }))
        TCPMNG.foundDevice(record("192.168.1.10", 4864))
        TCPMNG.foundDevice(record("192.168.1.2", 4864))
        TCPMNG.foundDevice(record("192.168.1.9", 4864, { build: 2 }))
        var failed = record("192.168.1.3", 4864)
        failed.error = 5
        TCPMNG.foundDevice(failed)
        compare(rowIps(page), ["192.168.1.10", "192.168.1.2", "192.168.1.9"])
        compare(page.recordAt(2).parameters.build, 1, "the first report stays")
        // The settings document keeps its arrays through the list.
        compare(page.recordAt(0).settings.identification.access[0].login, "admin")
    }

    function test_timeout_data() {
        return [
            { tag: "devices", rows: 1, text: "Выберите контроллер из списка найденных и нажмите Далее>>>", forward: true },
            { tag: "none", rows: 0, text: "Не обнаружено ни одного контроллера", forward: false }
        ]
    }

    function test_timeout(data) {
        var page = openSearch()
        if (data.rows > 0)
            TCPMNG.foundDevice(record("10.0.0.1", 4864))
        verify(!control("forwardButton").visible)
        TCPMNG.timeoutFindDevice()
        compare(findNamed(page, "status").text, data.text)
        compare(control("forwardButton").visible, data.forward)
        verify(!page.searching)
        // Late reports still join the list and change nothing else.
        TCPMNG.foundDevice(record("10.0.0.2", 4864))
        compare(page.deviceModel.count, data.rows + 1)
        compare(control("forwardButton").visible, data.forward)
    }

    function cellTexts(page, row) {
        var list = page.list
        list.currentIndex = row
        var item = list.currentItem
        var cells = item.children[0].children
        var texts = []
        for (var i = 0; i < cells.length; ++i)
            texts.push(cells[i].text)
        return texts
    }

    function test_cells_data() {
        return [
            { tag: "known, needs pairing", hw: 4864, extra: {},
              cells: ["dev-10.0.0.1", "Koral", "10.0.0.1", "v 3.35", "v 4.12", "нет"] },
            { tag: "paired", hw: 4864, extra: {}, paired: true,
              cells: ["dev-10.0.0.1", "Koral", "10.0.0.1", "v 3.35", "v 4.12", "есть"] },
            { tag: "no pairing needed", hw: 800, extra: {},
              cells: ["dev-10.0.0.1", "Sorel", "10.0.0.1", "v 3.35", "v 4.12", "не требуется"] },
            { tag: "damaged project", hw: 4864, extra: { invalidProject: true },
              cells: ["dev-10.0.0.1", "Koral", "10.0.0.1", "v 3.35", "", "нет"] },
            { tag: "unknown model", hw: 4097, extra: {},
              cells: ["dev-10.0.0.1", "неизвестный", "10.0.0.1", "", "", ""] }
        ]
    }

    function test_cells(data) {
        store.setValue("Authorization/uid-10.0.0.1t", data.paired ? 11 : -1)
        var page = openSearch()
        TCPMNG.foundDevice(record("10.0.0.1", data.hw, data.extra))
        compare(cellTexts(page, 0), data.cells)
    }

    function test_forward_data() {
        return [
            { tag: "needs pairing", hw: 4864, paired: false, top: "Pairing" },
            { tag: "paired", hw: 4864, paired: true, top: "DevInfo" },
            { tag: "no pairing needed", hw: 800, paired: false, top: "DevInfo" },
            { tag: "unknown model", hw: 4097, paired: false, top: "TCPSearch" }
        ]
    }

    function test_forward(data) {
        store.setValue("Authorization/uid-10.0.0.7t", data.paired ? 11 : -1)
        windowSettings().protocol = "RS485"
        var page = openSearch()
        TCPMNG.foundDevice(record("10.0.0.7", data.hw))
        TCPMNG.timeoutFindDevice()
        page.list.currentIndex = 0
        mouseClick(control("forwardButton"))
        waitStill()
        var top = stack.currentItem
        verify(String(top).indexOf(data.top) === 0, String(top))
        compare(stack.depth, data.top === "TCPSearch" ? 2 : 3)
        compare(windowSettings().protocol, data.top === "TCPSearch" ? "RS485" : "Ethernet")
        if (data.top !== "TCPSearch") {
            compare(top.connection.devIP, "10.0.0.7")
            compare(top.settings.identification.access[0].password, 7)
        }
        if (data.top === "Pairing") {
            compare(top.forwardUrl, "qrc:/DevInfo.qml")
            compare(lastCall(TCPMNG, "showPairingCode").args, ["10.0.0.7"])
        }
    }

    function test_back_stops_search() {
        openSearch()
        JSL.ui.previos()
        waitStill()
        tryVerify(function () { return lastCall(TCPMNG, "abortSearch") !== null })
        TCPMNG.timeoutFindDevice()
        TCPMNG.foundDevice(record("10.0.0.1", 4864))
        compare(urls(), ["qrc:/Home.qml"])
    }

    // The password typed and Enter pressed in its field when `byKeys`, else set and Forward.
    function openPairing(password, byKeys) {
        var pairing = forwardTo("qrc:/Pairing.qml", { connection: { protocol: "Ethernet", devIP: "10.0.0.8" },
                                                      parameters: { hwType: 4864, uid: "u8" },
                                                      settings: { modbusTcpAccess: 0 },
                                                      forwardUrl: "qrc:/DevInfo.qml" })
        compare(lastCall(TCPMNG, "showPairingCode").args, ["10.0.0.8"])
        mouseClick(pairing.showPasswordBtn)
        compare(TCPMNG.calls.filter(function (c) { return c.name === "showPairingCode" }).length, 2)
        if (byKeys) {
            mouseClick(pairing.passwordField)
            tryVerify(function () { return pairing.passwordField.activeFocus })
            for (var i = 0; i < password.length; ++i)
                keyClick(password.charAt(i))
            compare(pairing.password, password)
            keyClick(Qt.Key_Return)
        } else {
            pairing.password = password
            mouseClick(control("forwardButton"))
        }
        waitStill()
        return stack.currentItem
    }

    // The line under the pairing page's text stands out from the page on either theme.
    function test_pairing_separator_data() {
        return [
            { tag: "dark, the program's", theme: Universal.Dark },
            { tag: "light", theme: Universal.Light }
        ]
    }

    function test_pairing_separator(data) {
        window.Universal.theme = data.theme
        var pairing = forwardTo("qrc:/Pairing.qml", { connection: { protocol: "Ethernet", devIP: "10.0.0.8" },
                                                      parameters: { hwType: 4864, uid: "u8" },
                                                      settings: { modbusTcpAccess: 0 } })
        var line = findNamed(pairing, "separator")
        verify(line && line.visible && line.width > 0 && line.height >= 1)
        var ground = pairing.background.color
        function luminance(c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b }
        var shown = Qt.rgba(line.color.r * line.opacity + ground.r * (1 - line.opacity),
                            line.color.g * line.opacity + ground.g * (1 - line.opacity),
                            line.color.b * line.opacity + ground.b * (1 - line.opacity), 1)
        verify(Math.abs(luminance(shown) - luminance(ground)) > 0.3,
               "line " + line.color + " at " + line.opacity + " on " + ground)
    }

    function test_pairing_password_data() {
        return [
            { tag: "typed", password: "00123" },
            { tag: "typed, Enter", password: "00123", byKeys: true },
            { tag: "empty", password: "" },
            { tag: "empty, Enter", password: "", byKeys: true }
        ]
    }

    function test_pairing_password(data) {
        var progress = openPairing(data.password, data.byKeys === true)
        verify(String(progress).indexOf("PairingTCPDevice") === 0)
        compare(stack.depth, 2, "the pairing page is replaced")
        compare(progress.message, "Сопряжение с контроллером...")
        verify(progress.busyIndicator)
        tryVerify(function () { return lastCall(TCPMNG, "pairing") !== null }, 3000)
        compare(lastCall(TCPMNG, "pairing").args, ["10.0.0.8", data.password, "u8"])
    }

    function test_pairing_outcome_data() {
        return [
            { tag: "success", ok: true, text: "Успешное сопряжение" },
            { tag: "wrong password", ok: false, error: "Проверьте правильность ввода пароля.",
              text: "Ошибка сопряжения.Проверьте правильность ввода пароля." }
        ]
    }

    function test_pairing_outcome(data) {
        var below = pushPage(Qt.resolvedUrl("ActivationPage.qml"), { currentUrl: "list" })
        var progress = openPairing("1")
        // Sent now, not a second later.
        progress.pairing()
        TCPMNG.pairingAnswered(progress.request, data.ok, data.ok ? "" : data.error)
        compare(progress.message, data.text)
        verify(!progress.busyIndicator)
        compare(control("forwardButton").visible, data.ok)
        compare(control("backButton").visible, !data.ok)
        if (data.ok) {
            compare(control("forwardButton").text, "Вперед >>>")
            mouseClick(control("forwardButton"))
            waitStill()
            verify(String(stack.currentItem).indexOf("DevInfo") === 0)
            compare(stack.currentItem.settings.identification.web.password, "1")
            compare(stack.get(stack.depth - 2), below, "Back from the information page returns to the list")
        }
    }

    // A page shows the answer to its own request only: not one a page left earlier made, nor
    // what the manager reports by its other signals (a password the device cannot show, a
    // search). The buttons follow the page's own answer.
    function test_answers_of_other_requests_data() {
        return [
            { tag: "an earlier success, then its own failure", other: true, own: false,
              text: "Ошибка сопряжения.Проверьте правильность ввода пароля." },
            { tag: "an earlier failure, then its own success", other: false, own: true, text: "Успешное сопряжение" }
        ]
    }

    function test_answers_of_other_requests(data) {
        var progress = openPairing("1")
        // Before the page's own request goes out, an answer is not its own either.
        TCPMNG.pairingAnswered(1, data.other, data.other ? "" : "Проверьте правильность ввода пароля.")
        progress.pairing()
        verify(progress.request !== 0)
        TCPMNG.pairingAnswered(progress.request + 1, data.other, data.other ? "" : "Проверьте правильность ввода пароля.")
        TCPMNG.successPairing()
        TCPMNG.errorPairing("Пароль не может быть отображен на экране устройства")
        compare(progress.message, "Сопряжение с контроллером...")
        verify(progress.busyIndicator)
        verify(control("backButton").visible)
        verify(!control("forwardButton").visible)
        TCPMNG.pairingAnswered(progress.request, data.own, data.own ? "" : "Проверьте правильность ввода пароля.")
        compare(progress.message, data.text)
        verify(!progress.busyIndicator)
        compare(control("forwardButton").visible, data.own)
        compare(control("backButton").visible, !data.own)
        // A late answer to another request changes nothing more.
        TCPMNG.pairingAnswered(progress.request - 1, !data.own, "")
        compare(progress.message, data.text)
        compare(control("forwardButton").visible, data.own)
    }

    // The start timer goes with its page, so no request can follow.
    function test_leaving_before_request_sends_nothing() {
        var progress = openPairing("5")
        verify(progress.timer)
        JSL.ui.previos()
        waitStill()
        tryVerify(function () { return progress.timer !== true })
        compare(lastCall(TCPMNG, "pairing"), null)
    }

    // The search page with one device that needs pairing, chosen, its search over.
    function searchWithOneDevice(ip) {
        store.setValue("Authorization/uid-" + ip + "t", -1)
        var page = openSearch()
        TCPMNG.foundDevice(record(ip, 4864))
        TCPMNG.timeoutFindDevice()
        page.list.currentIndex = 0
        return page
    }

    // No row is chosen until the user chooses one; Forward waits for the choice, and acts on
    // the chosen device also when rows come in before it.
    function test_no_row_chosen_until_the_user_chooses() {
        store.setValue("Authorization/uid-10.0.0.5t", -1)
        var page = openSearch()
        TCPMNG.foundDevice(record("10.0.0.5", 4864))
        TCPMNG.foundDevice(record("10.0.0.7", 4097))
        TCPMNG.timeoutFindDevice()
        compare(page.list.currentIndex, -1)
        // The list chooses a row of its own, if it does, when it lays its rows out: looked
        // at again once they stand.
        tryVerify(function () { return page.list.itemAtIndex(1) !== null })
        waitForItemPolished(page.list)
        compare(page.list.currentIndex, -1)
        compare(page.chosenIp, "")
        verify(control("forwardButton").visible)
        verify(!control("forwardButton").enabled)
        // A model the device table lacks opens nothing: Forward stays greyed.
        var unknown = page.list.itemAtIndex(1)
        mouseClick(unknown, 10, unknown.height / 2)
        compare(page.list.currentIndex, 1)
        verify(!control("forwardButton").enabled)
        var chosen = page.list.itemAtIndex(0)
        mouseClick(chosen, 10, chosen.height / 2)
        verify(control("forwardButton").enabled)
        // A late report sorted before the chosen row moves it; the choice goes with it.
        TCPMNG.foundDevice(record("10.0.0.10", 4864))
        compare(page.recordAt(page.list.currentIndex).connection.devIP, "10.0.0.5")
        mouseClick(control("forwardButton"))
        waitStill()
        verify(String(stack.currentItem).indexOf("Pairing") === 0, String(stack.currentItem))
        compare(stack.currentItem.connection.devIP, "10.0.0.5")
    }

    // A pairing that ends while the list shows (its page left before the answer came) shows
    // in the list at once.
    function test_list_shows_a_pairing_completed_after_back() {
        var search = searchWithOneDevice("10.0.0.24")
        compare(cellTexts(search, 0)[5], "нет")
        store.setValue("Authorization/uid-10.0.0.24t", 12)
        TCPMNG.pairingAnswered(7, true, "")
        compare(cellTexts(search, 0)[5], "есть")
    }

    // Once the device is paired, the list it is shown again says so.
    function test_list_shows_the_pairing_made() {
        var search = searchWithOneDevice("10.0.0.21")
        compare(cellTexts(search, 0)[5], "нет")
        mouseClick(control("forwardButton"))
        waitStill()
        var pairing = stack.currentItem
        pairing.password = "12"
        mouseClick(control("forwardButton"))
        waitStill()
        // The network manager stores the pairing record when the device accepts it.
        var progress = stack.currentItem
        progress.pairing()
        store.setValue("Authorization/uid-10.0.0.21t", 12)
        TCPMNG.pairingAnswered(progress.request, true, "")
        mouseClick(control("forwardButton"))
        waitStill()
        verify(String(stack.currentItem).indexOf("DevInfo") === 0, String(stack.currentItem))
        mouseClick(control("backButton"))
        waitStill()
        compare(stack.currentItem, search)
        compare(cellTexts(search, 0)[5], "есть")
    }

    // The password field takes the keys when the pairing page shows, and again when the user
    // comes back to it from the settings.
    function test_pairing_password_keeps_the_keys() {
        searchWithOneDevice("10.0.0.22")
        mouseClick(control("forwardButton"))
        waitStill()
        var pairing = stack.currentItem
        verify(pairing.passwordField !== undefined, String(pairing))
        tryVerify(function () { return pairing.passwordField.activeFocus })
        keyClick("1")
        mouseClick(control("settingsButton"))
        waitStill()
        compare(stack.currentItem.currentUrl, "qrc:/Settings.qml")
        mouseClick(control("backButton"))
        waitStill()
        compare(stack.currentItem, pairing)
        tryVerify(function () { return pairing.passwordField.activeFocus })
        // A password field begins anew when typed into again.
        keyClick("2")
        compare(pairing.password, "2")
    }

    // A double click on "Далее" of the list opens the pairing page, and the click that lands
    // on the new page asks nothing of the device: no pairing with an empty password.
    function test_double_forward_on_the_list_data() {
        return [
            { tag: "two clicks", how: "clicks" },
            { tag: "double click", how: "double" }
        ]
    }

    function test_double_forward_on_the_list(data) {
        searchWithOneDevice("10.0.0.23")
        window.settleInterval = Qt.styleHints.mouseDoubleClickInterval
        tryVerify(function () { return window.navigationSettled })
        if (data.how === "clicks") {
            mouseClick(control("forwardButton"))
            mouseClick(control("forwardButton"))
        } else {
            mouseDoubleClickSequence(control("forwardButton"))
        }
        waitStill()
        // The pairing page itself, not the progress page that would have replaced it.
        var pairing = stack.currentItem
        verify(pairing.passwordField !== undefined, String(pairing))
        compare(stack.depth, 3)
        compare(pairing.password, "")
        // A moment later its Forward acts.
        tryVerify(function () { return window.navigationSettled })
        pairing.password = "12"
        mouseClick(control("forwardButton"))
        waitStill()
        verify(String(stack.currentItem).indexOf("PairingTCPDevice") === 0, String(stack.currentItem))
    }
}
