import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "qrc:/Components"
import "qrc:/Components/entries.js" as Entries

// The main window: the page protocol, the close guard and the pairing helpers.
MainWindowCase {
    id: testCase
    name: "MainWindow"

    readonly property string navPage: Qt.resolvedUrl("NavPage.qml")

    AppSettings { id: store }

    // The default geometry and project source for every window but the one a test stores
    // itself.
    function beforeWindow() {
        store.setValue("maximezed", false)
        store.setValue("x", 100)
        store.setValue("y", 0)
        store.setValue("width", 800)
        store.setValue("height", 600)
        store.setValue("loadBinMode", 0)
        store.setValue("proxyMode", 0)
        store.setValue("ipProxy", "192.168.1.1")
    }

    function click(name) {
        var button = control(name)
        verify(button, name)
        verify(button.visible, name + " is shown")
        mouseClick(button)
        waitStill()
    }

    function test_starts_on_home() {
        compare(urls(), ["qrc:/Home.qml"])
        compare(control("pageTitle").text, "Начало")
        verify(!control("backButton").visible)
        compare(control("forwardButton").text, "Вперед >>>")
        compare(JSL.ui.errorPath, "qrc:/ErrorMsg.qml")
        verify(JSL.SPMNG === SPMNG && JSL.TCPMNG === TCPMNG && JSL.LOADER === LOADER && JSL.DATA === DATA)
    }

    function test_home_forward_opens_search_settings() {
        click("forwardButton")
        compare(urls(), ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml"])
        verify(control("backButton").visible)
        click("backButton")
        compare(urls(), ["qrc:/Home.qml"])
    }

    function test_forward_result_data() {
        return [
            { tag: "true stops", result: true, moved: false },
            { tag: "false moves", result: false, moved: true },
            { tag: "nothing moves", result: undefined, moved: true },
            { tag: "text true moves", result: "true", moved: true },
            { tag: "1 moves", result: 1, moved: true }
        ]
    }

    function test_forward_result(data) {
        var page = pushPage(navPage, { currentUrl: "from", forwardResult: data.result,
                                       forwardUrl: navPage, forwardParams: { currentUrl: "to", marker: 3 } })
        click("forwardButton")
        compare(page.applies, 1)
        compare(urls(), data.moved ? ["qrc:/Home.qml", "from", "to"] : ["qrc:/Home.qml", "from"])
        if (data.moved) {
            compare(stack.currentItem.marker, 3)
            compare(stack.currentItem.activations, [true])
            compare(window.forwardUrl, navPage)
            compare(window.forwardParams.marker, 3)
        }
    }

    function test_previos_result_data() {
        return [
            { tag: "true stops", result: true, moved: false },
            { tag: "nothing moves", result: undefined, moved: true },
            { tag: "1 moves", result: 1, moved: true }
        ]
    }

    function test_previos_result(data) {
        var below = pushPage(navPage, { currentUrl: "below" })
        var page = pushPage(navPage, { currentUrl: "top", previosResult: data.result })
        click("backButton")
        if (!data.moved)
            compare(page.applies, 1)
        compare(urls(), data.moved ? ["qrc:/Home.qml", "below"] : ["qrc:/Home.qml", "below", "top"])
        compare(below.activations, data.moved ? [false] : [])
    }

    function test_forward_stack_data() {
        return [
            { tag: "push", replace: false, home: false, result: ["qrc:/Home.qml", "a", "b", "to"] },
            { tag: "replace", replace: true, home: false, result: ["qrc:/Home.qml", "a", "to"] },
            { tag: "home", replace: false, home: true, result: ["qrc:/Home.qml", "to"] },
            { tag: "home and replace", replace: true, home: true, result: ["qrc:/Home.qml", "to"] }
        ]
    }

    function test_forward_stack(data) {
        pushPage(navPage, { currentUrl: "a" })
        pushPage(navPage, { currentUrl: "b", forwardUrl: navPage, forwardParams: { currentUrl: "to" },
                            forwardReplace: data.replace, forwardHome: data.home })
        click("forwardButton")
        compare(urls(), data.result)
        compare(stack.currentItem.activations, [true])
    }

    function test_previos_url_data() {
        return [
            { tag: "found", url: "a", result: ["qrc:/Home.qml", "twin", "a"] },
            { tag: "nearest from the top", url: "twin", result: ["qrc:/Home.qml", "twin", "a", "twin"] },
            { tag: "missing goes home", url: "nowhere", result: ["qrc:/Home.qml"] }
        ]
    }

    function test_previos_url(data) {
        pushPage(navPage, { currentUrl: "twin" })
        pushPage(navPage, { currentUrl: "a" })
        pushPage(navPage, { currentUrl: "twin" })
        pushPage(navPage, { currentUrl: "b" })
        pushPage(navPage, { currentUrl: "top", previosUrl: data.url })
        click("backButton")
        compare(urls(), data.result)
    }

    function test_previos_params_before_activation() {
        var below = pushPage(navPage, { currentUrl: "below" })
        pushPage(navPage, { currentUrl: "top", previosParams: { a: 1 } })
        click("backButton")
        compare(below.a, 1)
        compare(below.markerAtActivation, [1])
    }

    function test_error_page_back_hands_params() {
        var below = pushPage(navPage, { currentUrl: "below" })
        JSL.ui.error({ msgTitle: "x", previosParams: { a: 2 }, replace: false })
        waitStill()
        compare(control("backButton").text, "<<< Отмена")
        verify(!control("forwardButton").visible)
        click("backButton")
        compare(stack.currentItem, below)
        compare(below.a, 2)
    }

    function test_wait_page_hides_both_buttons() {
        JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Чтение" }, replace: false })
        waitStill()
        compare(stack.currentItem.text, "Чтение")
        compare(control("pageTitle").text, "Ждите...")
        verify(!control("backButton").visible)
        verify(!control("forwardButton").visible)
    }

    function test_title_and_tool_buttons() {
        var clicked = 0
        var page = pushPage(navPage, { toolbarButtons: [
            { icon: "qrc:/resources/gear.svg", text: "go", action: function () { clicked += 1 } },
            { icon: "qrc:/resources/help.svg", text: "none", action: 5 }
        ] })
        compare(control("pageTitle").text, "Страница")
        page.title = "Своя"
        compare(control("pageTitle").text, "Своя")
        var bar = control("pageTitle").parent
        var buttons = []
        var row = bar.children[0]
        for (var i = 0; i < row.children.length; ++i) {
            if (row.children[i].icon !== undefined && row.children[i].objectName === "")
                buttons.push(row.children[i])
        }
        compare(buttons.length, 2)
        waitForItemPolished(row)
        mouseClick(buttons[0])
        mouseClick(buttons[1])
        compare(clicked, 1)
    }

    function test_settings_button() {
        window.longProcess = true
        click("settingsButton")
        compare(urls(), ["qrc:/Home.qml"])
        tryCompare(dialog("blockSettingDlg"), "opened", true)
        window.longProcess = false
        dialog("blockSettingDlg").close()
        tryCompare(dialog("blockSettingDlg"), "visible", false)
        click("settingsButton")
        compare(urls(), ["qrc:/Home.qml", "qrc:/Settings.qml"])
        verify(!control("settingsButton").visible)
    }

    // Back stores the settings: a port the field refuses holds it, named, until mended; the
    // stored port is never replaced by a number the user did not type.
    function test_refused_port_holds_back_data() {
        return [{ tag: "typed, Enter", text: "70000", enter: true },
                { tag: "typed, Back from the field", text: "80a", enter: false }]
    }

    function test_refused_port_holds_back(data) {
        var settings = windowSettings()
        settings.loadBinMode = 1
        settings.proxyMode = 2
        settings.portProxy = 8080
        click("settingsButton")
        var field = control("port")
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (var t of data.text)
            keyClick(t)
        if (data.enter)
            keyClick(Qt.Key_Return)
        click("backButton")
        compare(urls(), ["qrc:/Home.qml", "qrc:/Settings.qml"])
        var told = Entries.shown
        verify(told !== null, "held back")
        tryCompare(told, "opened", true)
        verify(told.text.indexOf("<b>Порт прокси</b>: «" + data.text + "»") >= 0, told.text)
        told.close()
        tryVerify(function () { return Entries.shown === null })
        tryVerify(function () { return field.activeFocus })
        compare(settings.portProxy, 8080)
        field.selectAll()
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_1)
        click("backButton")
        compare(urls(), ["qrc:/Home.qml"])
        tryCompare(settings, "portProxy", 31)
        // What the other cases expect of the store.
        settings.portProxy = 80
        settings.loadBinMode = 0
        settings.proxyMode = 0
    }

    // Half an address is never stored: the proxy address field takes back what is not an
    // address when its editing ends, however the user leaves it, and the settings file keeps
    // the last whole one.
    function test_proxy_address_taken_back_data() {
        return [
            { tag: "Tab, then Back", keys: [Qt.Key_End, Qt.Key_Backspace, Qt.Key_Tab] },
            { tag: "Return, then Back", keys: [Qt.Key_End, Qt.Key_Backspace, Qt.Key_Return] },
            { tag: "Back from the field", keys: [Qt.Key_End, Qt.Key_Backspace] },
            { tag: "two parts emptied", keys: [Qt.Key_End, Qt.Key_Backspace, Qt.Key_Left, Qt.Key_Backspace] }
        ]
    }

    function test_proxy_address_taken_back(data) {
        var settings = windowSettings()
        settings.loadBinMode = 1
        settings.proxyMode = 2
        settings.ipProxy = "192.168.1.1"
        click("settingsButton")
        compare(urls(), ["qrc:/Home.qml", "qrc:/Settings.qml"])
        var field = control("ipAddress")
        verify(field.visible && field.enabled)
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        for (var i = 0; i < data.keys.length; ++i)
            keyClick(data.keys[i])
        click("backButton")
        compare(urls(), ["qrc:/Home.qml"])
        compare(settings.ipProxy, "192.168.1.1")
        compare(settings.proxyMode, 2)
        // The window's settings write what they hold when the window goes.
        reopen()
        compare(store.value("ipProxy"), "192.168.1.1")
        compare(Number(store.value("proxyMode")), 2)
        openWindow()
    }

    function dialog(name) {
        for (var i = 0; i < window.contentItem.data.length; ++i) {
            if (window.contentItem.data[i].objectName === name)
                return window.contentItem.data[i]
        }
        return null
    }

    function test_close_guard_data() {
        return [
            { tag: "long process", long: true, modified: true, box: "blockCloseDlg", closed: false },
            { tag: "no hook", long: false, modified: undefined, box: "", closed: true },
            { tag: "not modified", long: false, modified: false, box: "", closed: true },
            { tag: "modified", long: false, modified: true, box: "prevertCloseDlg", closed: false }
        ]
    }

    function test_close_guard(data) {
        var page = pushPage(navPage)
        window.longProcess = data.long
        if (data.modified !== undefined)
            JSL.isModifiedFile = function () { return data.modified }
        window.close()
        compare(page.applies, data.long ? 0 : 1)
        compare(window.visible, !data.closed)
        if (data.box !== "")
            tryCompare(dialog(data.box), "opened", true)
        compare(dialog("prevertCloseDlg").opened, data.box === "prevertCloseDlg")
        compare(quits, 0)
    }

    // Only a save that reports success ends the program, and only No ends it unsaved:
    // Escape or a click beside the box dismisses the question and the program stays.
    function test_close_question_data() {
        return [
            { tag: "yes, saved", answer: "yes", saved: true, saves: 1, quits: 1 },
            { tag: "yes, save failed", answer: "yes", saved: false, saves: 1, quits: 0 },
            { tag: "yes, save cancelled", answer: "yes", saved: undefined, saves: 1, quits: 0 },
            { tag: "no", answer: "no", saves: 0, quits: 1 },
            { tag: "Escape", answer: "escape", saves: 0, quits: 0 },
            { tag: "click beside the box", answer: "beside", saves: 0, quits: 0 }
        ]
    }

    function test_close_question(data) {
        var saves = 0
        JSL.isModifiedFile = function () { return true }
        JSL.writeToFile = function (done) { saves += 1; done(data.saved) }
        window.close()
        var box = dialog("prevertCloseDlg")
        tryCompare(box, "opened", true)
        answer(box, data.answer)
        tryCompare(box, "visible", false)
        compare(saves, data.saves)
        // The quit is deferred to the event loop.
        wait(0)
        compare(quits, data.quits)
        verify(window.visible)
    }

    // The answer a user gives to a question of the window.
    function answer(box, how) {
        switch (how) {
        case "yes":
            mouseClick(box.standardButton(Dialog.Yes))
            break
        case "no":
            mouseClick(box.standardButton(Dialog.No))
            break
        case "escape":
            keyClick(Qt.Key_Escape)
            break
        case "beside":
            mouseClick(window.contentItem, 20, window.height / 2)
            break
        }
    }

    // Escape closes every question of the window and ends nothing.
    function test_escape_on_each_question_data() {
        return [
            { tag: "save question", box: "prevertCloseDlg", ask: function () {
                JSL.isModifiedFile = function () { return true }
                window.close()
            } },
            { tag: "closing during a long process", box: "blockCloseDlg", ask: function () {
                window.longProcess = true
                window.close()
            } },
            { tag: "settings during a long process", box: "blockSettingDlg", ask: function () {
                window.longProcess = true
                click("settingsButton")
            } }
        ]
    }

    function test_escape_on_each_question(data) {
        var saves = 0
        JSL.writeToFile = function (done) { saves += 1 }
        pushPage(navPage, { currentUrl: "page" })
        data.ask()
        var box = dialog(data.box)
        tryCompare(box, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(box, "visible", false)
        wait(0)
        compare(quits, 0)
        compare(saves, 0)
        verify(window.visible)
        compare(urls(), ["qrc:/Home.qml", "page"])
    }

    // Back hands the page below the keys it has, and it is activated all the same.
    function test_back_skips_keys_the_page_lacks() {
        var below = pushPage(navPage, { currentUrl: "below" })
        pushPage(navPage, { currentUrl: "top", previosParams: { portParityIndex: 2, a: 4, portSpeedIndex: 3 } })
        click("backButton")
        compare(stack.currentItem, below)
        compare(below.a, 4)
        compare(below.activations, [false])
        compare(below.markerAtActivation, [4])
    }

    // A page opened by Forward or by the library gets the keys it has and no others.
    function test_push_hands_only_declared_keys_data() {
        return [
            { tag: "Forward", library: false },
            { tag: "library", library: true }
        ]
    }

    function test_push_hands_only_declared_keys(data) {
        var params = { currentUrl: "to", marker: 3, error: 0, errorDetail: "", binfile: "p.bin" }
        if (data.library) {
            JSL.ui.forward({ url: Qt.resolvedUrl(navPage), params: params, replace: false })
            waitStill()
        } else {
            pushPage(navPage, { currentUrl: "from", forwardUrl: Qt.resolvedUrl(navPage), forwardParams: params })
            click("forwardButton")
            // The window keeps the whole map it was handed.
            compare(window.forwardParams.binfile, "p.bin")
        }
        compare(stack.currentItem.currentUrl, "to")
        compare(stack.currentItem.marker, 3)
        compare(stack.currentItem.activations, [true])
    }

    // A user acts while a page waits: he opens the settings, or closes the window and
    // dismisses the question (or, during a device read or write, the message that refuses
    // closing) with Escape or a click beside the box. The exchange ends
    // meanwhile, well or not. The user's own page is left to him; once he is back, the
    // exchange has moved its own page, and every road ends on a page with a way out.
    function test_user_acts_while_a_page_waits_data() {
        var waits = [
            { wait: "read", ok: true, end: ["qrc:/Home.qml", "below"] },
            { wait: "read", ok: false, end: ["qrc:/Home.qml", "ErrorMsg"] },
            { wait: "save", ok: true, end: ["qrc:/Home.qml", "below"] },
            { wait: "save", ok: false, end: ["qrc:/Home.qml", "below", "ErrorMsg"] },
            { wait: "serial search", ok: true, end: ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml", "DevInfo"] },
            { wait: "serial search", ok: false, end: ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml", "ErrorMsg"] },
            { wait: "DUI read", ok: true, end: ["qrc:/Home.qml", "qrc:/LoadProject.qml", "qrc:/Constructor.qml"] },
            { wait: "DUI read", ok: false, end: ["qrc:/Home.qml", "qrc:/LoadProject.qml", "ErrorMsg"] }
        ]
        var acts = ["settings", "close, Escape", "close, click beside"]
        var rows = []
        for (var w = 0; w < waits.length; ++w) {
            for (var a = 0; a < acts.length; ++a) {
                var row = { tag: acts[a] + " during a " + waits[w].wait + (waits[w].ok ? " that ends" : " that fails"),
                            act: acts[a] }
                for (var key in waits[w])
                    row[key] = waits[w][key]
                rows.push(row)
            }
        }
        return rows
    }

    function startWait(kind) {
        switch (kind) {
        case "read":
            loadModbusGroup()
            pushPage(navPage, { currentUrl: "below" })
            JSL.readFromDevice(["g"])
            break
        case "save":
            loadModbusGroup()
            pushPage(navPage, { currentUrl: "below" })
            JSL.writeToDevice(["g"])
            break
        case "serial search":
            SPMNG.ports = [{ name: "ttyA" }]
            windowSettings().protocol = "RS485"
            windowSettings().fixAddress = false
            click("forwardButton")
            click("forwardButton")
            compare(control("pageTitle").text, "Поиск контроллера. Ждите.")
            break
        case "DUI read":
            var project = forwardTo("qrc:/LoadProject.qml", {
                connection: { protocol: "RS485", port: "COM4" }, settings: {},
                parameters: { hwType: 4864, swGuid: "", invalidProject: false, uid: "q1" } })
            project.radioButtonConfig.checked = true
            click("forwardButton")
            break
        }
        waitStill()
    }

    function endWait(kind, ok) {
        switch (kind) {
        case "read":
        case "save":
            DATA.syncEnd(ok)
            break
        case "serial search":
            SPMNG.foundDevice({ error: ok ? 0 : 8, errorDetail: ok ? "" : "Не найден.",
                                connection: { port: "ttyA", baudrate: 9600, parity: 2, addr: 12 },
                                parameters: { hwType: 4864, swType: 4, ver: 3, build: 35, invalidProject: false,
                                              swGuid: "", swVersion: 0, swBuild: 0, uid: "u1" } })
            break
        case "DUI read":
            if (ok)
                LOADER.onEndLoad("{\"hmi\": {}}", "q1")
            else
                LOADER.onError({ errorDetail: "Нет ответа" }, "q1")
            break
        }
    }

    function test_user_acts_while_a_page_waits(data) {
        var saves = 0
        JSL.writeToFile = function (done) { saves += 1 }
        startWait(data.wait)
        var waiting = urls()
        if (data.act === "settings") {
            click("settingsButton")
            compare(stack.currentItem.currentUrl, "qrc:/Settings.qml")
            endWait(data.wait, data.ok)
            waitStill()
            wait(0)
            // The user's page stays where he opened it, above the page that waited.
            compare(urls(), waiting.concat(["qrc:/Settings.qml"]))
            click("backButton")
        } else {
            JSL.isModifiedFile = function () { return true }
            window.close()
            // During an exchange of the data source closing is refused, as during a load.
            var exchange = data.wait === "read" || data.wait === "save"
            var box = dialog(exchange ? "blockCloseDlg" : "prevertCloseDlg")
            tryCompare(box, "opened", true)
            compare(dialog("prevertCloseDlg").opened, !exchange)
            answer(box, data.act === "close, Escape" ? "escape" : "beside")
            tryCompare(box, "visible", false)
            endWait(data.wait, data.ok)
        }
        tryVerify(function () { return !stack.busy && JSON.stringify(urls()) === JSON.stringify(data.end) },
                  5000, JSON.stringify(urls()))
        verify(control("backButton").visible || control("forwardButton").visible, "a way out")
        wait(0)
        compare(quits, 0)
        compare(saves, 0)
        verify(window.visible)
        // The host page leaves before the window goes, as it does when the user closes it.
        if (stack.currentItem.currentUrl === "qrc:/Constructor.qml") {
            stack.pop(null, StackView.Immediate)
            waitStill()
        }
    }

    function test_isPairing_data() {
        return [
            { tag: "no pairing field, no record", hw: 12336, access: 0, record: undefined, result: 0 },
            { tag: "pairing true, record", hw: 12336, access: 0, record: 5, result: 1 },
            { tag: "record zero counts", hw: 12336, access: 0, record: 0, result: 1 },
            { tag: "pairing false", hw: 800, access: 0, record: 5, result: -1 },
            { tag: "open access", hw: 4864, access: 4294967295, record: undefined, result: -1 },
            { tag: "open access as -1", hw: 4864, access: -1, record: undefined, result: -1 },
            { tag: "almost open", hw: 4864, access: 4294967294, record: undefined, result: 0 },
            { tag: "record -1", hw: 4864, access: 0, record: -1, result: 0 }
        ]
    }

    function test_isPairing(data) {
        var uid = "uid" + data.tag.replace(/\W/g, "")
        if (data.record !== undefined)
            store.setValue("Authorization/" + uid + "t", data.record)
        compare(window.isPairing({ hwType: data.hw, uid: uid }, data.access), data.result)
    }

    function test_clearPairing() {
        store.setValue("Authorization/cleart", 77)
        store.setValue("Authorization/clearm", "secret")
        compare(window.isPairing({ hwType: 4864, uid: "clear" }, 0), 1)
        window.clearPairing("clear")
        compare(window.isPairing({ hwType: 4864, uid: "clear" }, 0), 0)
        compare(Number(store.value("Authorization/clearm")), -1)
    }

    function test_isHighlighting_data() {
        return [
            { tag: "Koral", hw: 4864, result: true },
            { tag: "Selvo", hw: 4096, result: false },
            { tag: "unknown", hw: 1, result: false }
        ]
    }

    function test_isHighlighting(data) {
        compare(window.isHighlighting({ hwType: data.hw }), data.result)
    }

    function test_settings_keys() {
        var s = null
        for (var i = 0; i < window.contentItem.data.length; ++i) {
            if (window.contentItem.data[i].maximezed !== undefined)
                s = window.contentItem.data[i]
        }
        var expected = { maximezed: false, port: "", speed: "9600", parity: 2, address: 247, fixAddress: false,
                         protocol: "RS485", loadBinMode: 0, proxyMode: 0, ipProxy: "192.168.1.1",
                         portProxy: 80, personBeforeLoadProject: 0, language: "ru" }
        for (var key in expected)
            compare(s[key], expected[key], key)
        compare(String(s.folderProject), "")
        compare(String(s.sourceBinFile), "")
    }

    function test_restore_geometry_data() {
        return [
            { tag: "maximized", max: true, x: -5000, y: -5000, w: 800, h: 600 },
            { tag: "off every screen", max: false, x: -5000, y: -5000, w: 800, h: 600 },
            { tag: "too small", max: false, x: 10, y: 10, w: 500, h: 400 }
        ]
    }

    function test_restore_geometry(data) {
        reopen()
        store.setValue("maximezed", data.max)
        store.setValue("x", data.x)
        store.setValue("y", data.y)
        store.setValue("width", data.w)
        store.setValue("height", data.h)
        openWindow()
        if (data.max) {
            tryCompare(window, "visibility", Window.Maximized)
            return
        }
        verify(window.visibility !== Window.Maximized)
        var screen = Qt.application.screens[0]
        if (data.x < 0) {
            // At most four fifths of a small primary screen.
            compare(window.width, Math.min(800, 0.8 * screen.width))
            compare(window.height, Math.min(600, 0.8 * screen.height))
            fuzzyCompare(window.x, screen.virtualX + (screen.width - window.width) / 2, 1)
            fuzzyCompare(window.y, screen.virtualY + (screen.height - window.height) / 2, 1)
        } else {
            compare(window.width, 800)
            compare(window.height, 600)
            compare(window.x, data.x)
            compare(window.y, data.y)
        }
    }

    function test_maximizid() {
        window.maximizid()
        tryCompare(window, "visibility", Window.Maximized)
        tryVerify(function () { return String(store.value("maximezed")) === "true" })
        window.maximizid()
        tryCompare(window, "visibility", Window.Windowed)
        tryVerify(function () { return String(store.value("maximezed")) === "false" })
    }

    readonly property string movingPage: Qt.resolvedUrl("MovingPage.qml")

    // The window's own pause after a page arrives, as the program has it.
    function settleAsTheProgram() {
        window.settleInterval = Qt.styleHints.mouseDoubleClickInterval
        tryVerify(function () { return window.navigationSettled })
    }

    // The second click of a double click lands while the page the first one brought has
    // just arrived: it does nothing there. Two clicks back to back, and a double click.
    function test_double_click_acts_once_data() {
        var rows = []
        var moves = [
            { what: "Forward, the window moves", button: "forwardButton", self: false,
              end: ["qrc:/Home.qml", "first", "second"], again: ["qrc:/Home.qml", "first", "second", "third"] },
            { what: "Forward, the page moves itself", button: "forwardButton", self: true,
              end: ["qrc:/Home.qml", "first", "second"], again: ["qrc:/Home.qml", "first", "second", "third"] },
            { what: "Back", button: "backButton", self: false,
              end: ["qrc:/Home.qml", "first", "second"], again: ["qrc:/Home.qml", "first"] }
        ]
        var clicks = ["two clicks", "double click"]
        for (var m = 0; m < moves.length; ++m) {
            for (var c = 0; c < clicks.length; ++c) {
                var row = { tag: moves[m].what + ", " + clicks[c], how: clicks[c] }
                for (var key in moves[m])
                    row[key] = moves[m][key]
                rows.push(row)
            }
        }
        return rows
    }

    function test_double_click_acts_once(data) {
        var url = movingPage
        var forwardBy = function (from, to) {
            var params = { currentUrl: to, forwardUrl: url, forwardParams: { currentUrl: to === "second" ? "third" : "fourth" } }
            if (!data.self)
                return { currentUrl: from, forwardUrl: url, forwardParams: params }
            return { currentUrl: from, whenForward: function () {
                JSL.ui.forward({ url: url, params: params, replace: false })
                return true
            } }
        }
        pushPage(url, forwardBy("first", "second"))
        if (data.button === "backButton") {
            pushPage(url, forwardBy("second", "third"))
            pushPage(url, { currentUrl: "third" })
        }
        settleAsTheProgram()
        var button = control(data.button)
        if (data.how === "two clicks") {
            mouseClick(button)
            mouseClick(button)
        } else {
            mouseDoubleClickSequence(button)
        }
        waitStill()
        compare(urls(), data.end)
        compare(stack.currentItem.forwards, 0, "Forward of the page that came")
        compare(stack.currentItem.backs, 0, "Back of the page that came")
        // A moment later the buttons act again.
        tryVerify(function () { return window.navigationSettled })
        mouseClick(control(data.button))
        waitStill()
        compare(urls(), data.again)
    }

    // The buttons of the header act once on a double click: the gear opens the settings
    // and the help button that slides into its place rests, help opens the help site once,
    // a page's own tool button acts once also when its move brings a page with a button of
    // its own under the pointer, and the close button asks once.
    function test_header_double_click_acts_once_data() {
        var rows = []
        var cases = [
            { what: "gear", button: "settingsButton", end: ["qrc:/Home.qml", "page", "qrc:/Settings.qml"],
              helps: 0, actions: 0 },
            { what: "help", button: "helpButton", end: ["qrc:/Home.qml", "page"], helps: 1, actions: 0 },
            { what: "tool button that moves the stack", button: "tool", end: ["qrc:/Home.qml", "page", "next"],
              helps: 0, actions: 1 },
            { what: "close with changes", button: "closeButton", end: ["qrc:/Home.qml", "page"],
              helps: 0, actions: 0, question: true }
        ]
        var clicks = ["two clicks", "double click"]
        for (var k = 0; k < cases.length; ++k) {
            for (var c = 0; c < clicks.length; ++c) {
                // Two clicks on help or on close are two deliberate acts.
                if (clicks[c] === "two clicks" && (cases[k].button === "helpButton" || cases[k].question))
                    continue
                var row = { tag: cases[k].what + ", " + clicks[c], how: clicks[c] }
                for (var key in cases[k])
                    row[key] = cases[k][key]
                rows.push(row)
            }
        }
        return rows
    }

    // The page's tool buttons, left to right.
    function toolButtons() {
        var row = control("pageTitle").parent.children[0]
        var buttons = []
        for (var i = 0; i < row.children.length; ++i) {
            var child = row.children[i]
            if (child.icon !== undefined && child.objectName === "" && child.visible)
                buttons.push(child)
        }
        return buttons
    }

    // Two clicks at the place of `item`, as a person gives them: what the first one moved
    // in `layout` is laid out before the second lands there, also in a double click.
    function clickTwice(item, how, layout) {
        var at = item.mapToItem(window.contentItem, item.width / 2, item.height / 2)
        var target = window.contentItem
        if (how === "two clicks") {
            mouseClick(target, at.x, at.y)
            waitForItemPolished(layout)
            mouseClick(target, at.x, at.y)
        } else {
            mousePress(target, at.x, at.y)
            mouseRelease(target, at.x, at.y)
            waitForItemPolished(layout)
            POINTER.secondPress(target, at.x, at.y)
            mouseRelease(target, at.x, at.y)
        }
    }

    function test_header_double_click_acts_once(data) {
        var opened = []
        window.openExternally = function (url) { opened.push(url) }
        var actions = 0
        var nextActions = 0
        var tools = [{ icon: "qrc:/resources/save.svg", text: "next", action: function () {
            actions += 1
            JSL.ui.forward({ url: navPage, params: { currentUrl: "next", toolbarButtons: [
                { icon: "qrc:/resources/open.svg", text: "again", action: function () { nextActions += 1 } }
            ] }, replace: false })
        } }]
        pushPage(navPage, { currentUrl: "page", toolbarButtons: tools })
        var saves = 0
        JSL.writeToFile = function (done) { saves += 1 }
        if (data.question)
            JSL.isModifiedFile = function () { return true }
        settleAsTheProgram()
        var bar = control("pageTitle").parent
        waitForItemPolished(bar.children[0])
        var button = data.button === "tool" ? toolButtons()[0] : control(data.button)
        verify(button && button.visible, data.button)
        clickTwice(button, data.how, bar.children[0])
        waitStill()
        wait(0)
        compare(urls(), data.end)
        compare(opened.length, data.helps, "help site opened")
        compare(actions, data.actions, "tool button acted")
        compare(nextActions, 0, "the next page's tool button rests")
        if (data.question) {
            tryCompare(dialog("prevertCloseDlg"), "opened", true)
            compare(saves, 0)
            compare(quits, 0)
            verify(window.visible)
        }
        if (data.helps > 0)
            compare(opened[0], CUSTOMIZATION.getWebHelp())
    }

    // The next page move takes `ms` more to be done, as on a slow PC where the page the first
    // press of a double click opens takes longer than the double-click interval to build.
    function slowNextMove(ms) {
        var slow = function () {
            stack.currentItemChanged.disconnect(slow)
            var until = Date.now() + ms
            while (Date.now() < until) {}
        }
        stack.currentItemChanged.connect(slow)
    }

    // On a slow PC the second press of a double click reaches the window only once the page
    // its first press opened has been built, later than the double-click interval after that
    // press: it still does nothing, on the page that came or on a button the move slid under
    // the pointer. A deliberate press there once the page stands acts.
    function test_double_click_on_a_slow_page_data() {
        var rows = []
        var cases = [
            { what: "Forward from the start page", button: "forwardButton", start: [],
              end: ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml"], helps: 0 },
            { what: "Back", button: "backButton", start: ["first", "second", "third"],
              end: ["qrc:/Home.qml", "first", "second"], helps: 0, again: ["qrc:/Home.qml", "first"] },
            // The help button slides into the gear's place.
            { what: "gear", button: "settingsButton", start: [],
              end: ["qrc:/Home.qml", "qrc:/Settings.qml"], helps: 0, helpsAgain: 1 },
            { what: "tool button that moves the stack", button: "tool", start: ["page"],
              end: ["qrc:/Home.qml", "page", "next"], helps: 0, actions: 1, nextActionsAgain: 1 }
        ]
        var clicks = ["two clicks", "double click"]
        for (var k = 0; k < cases.length; ++k) {
            for (var c = 0; c < clicks.length; ++c) {
                var row = { tag: cases[k].what + ", " + clicks[c], how: clicks[c] }
                for (var key in cases[k])
                    row[key] = cases[k][key]
                rows.push(row)
            }
        }
        return rows
    }

    function test_double_click_on_a_slow_page(data) {
        var opened = []
        window.openExternally = function (url) { opened.push(url) }
        var actions = 0
        var nextActions = 0
        var tools = [{ icon: "qrc:/resources/save.svg", text: "next", action: function () {
            actions += 1
            JSL.ui.forward({ url: navPage, params: { currentUrl: "next", toolbarButtons: [
                { icon: "qrc:/resources/open.svg", text: "again", action: function () { nextActions += 1 } }
            ] }, replace: false })
        } }]
        for (var i = 0; i < data.start.length; ++i)
            pushPage(navPage, { currentUrl: data.start[i], toolbarButtons: data.button === "tool" ? tools : undefined })
        settleAsTheProgram()
        var bar = control("pageTitle").parent
        waitForItemPolished(bar.children[0])
        var button = data.button === "tool" ? toolButtons()[0] : control(data.button)
        verify(button && button.visible, data.button)
        var at = button.mapToItem(window.contentItem, button.width / 2, button.height / 2)
        slowNextMove(600)
        var started = Date.now()
        clickTwice(button, data.how, data.button === "backButton" || data.button === "forwardButton"
                                     ? control("backButton").parent : bar.children[0])
        verify(Date.now() - started >= 600, "the page took its time")
        waitStill()
        wait(0)
        compare(urls(), data.end)
        compare(opened.length, data.helps, "help site opened")
        compare(actions, data.actions || 0, "tool button acted")
        compare(nextActions, 0, "the next page's tool button rests")
        // A deliberate press where the first one was, once the page has stood a moment, acts.
        tryVerify(function () { return window.navigationSettled })
        var depth = stack.depth
        mouseClick(window.contentItem, at.x, at.y)
        waitStill()
        wait(0)
        if (data.again)
            compare(urls(), data.again)
        else if (data.button === "forwardButton")
            compare(stack.depth, depth + 1, "Forward again")
        compare(opened.length, data.helpsAgain || 0, "help opened by the deliberate press")
        compare(nextActions, data.nextActionsAgain || 0, "the next page's tool button")
    }

    // Help that no browser can open says where it is, in an address the user can copy; help
    // that opened says nothing more.
    function test_help_without_a_browser_data() {
        return [
            { tag: "no browser", opens: false, told: true },
            { tag: "browser", opens: true, told: false }
        ]
    }

    function test_help_without_a_browser(data) {
        var asked = []
        window.openExternally = function (url) { asked.push(url); return data.opens }
        settleAsTheProgram()
        mouseClick(control("helpButton"))
        compare(asked, [CUSTOMIZATION.getWebHelp()])
        var box = dialog("helpDlg")
        if (!data.told) {
            wait(0)
            verify(!box.visible)
            return
        }
        tryCompare(box, "opened", true)
        compare(box.title, "Справка")
        verify(box.text.indexOf("браузер") >= 0, box.text)
        var copy = findNamed(box.contentItem, "copyText")
        verify(copy && copy.visible)
        compare(copy.text, CUSTOMIZATION.getWebHelp())
        verify(copy.readOnly)
        box.close()
        tryCompare(box, "visible", false)
    }

    // A page's background of the window's colour is left to the window, which clears to
    // that colour anyway: a page-sized rectangle drawn again at every frame is most of what
    // a blinking marker costs under software GL. A background of another colour shows.
    function test_page_background_data() {
        return [
            { tag: "the window's colour", url: "NavPage.qml", shown: false },
            { tag: "a colour of its own", url: "ColouredPage.qml", shown: true }
        ]
    }

    function test_page_background(data) {
        var page = pushPage(Qt.resolvedUrl(data.url), { currentUrl: "page" })
        compare(page.background.visible, data.shown)
        compare(stack.get(0, 0).background.visible, false, "the start page")
    }

    // A move the page library is asked for and that waits its turn holds the window's
    // buttons back as the stack's own moves do: one rule says when the stack moves.
    function test_buttons_rest_while_a_library_move_waits() {
        pushPage(navPage, { currentUrl: "page", forwardUrl: navPage, forwardParams: { currentUrl: "forward" } })
        tryVerify(function () { return window.navigationSettled })
        // Asked while the library is inside a call of the stack, the move waits.
        JSL.changeStack(function () {
            JSL.ui.forward({ url: navPage, params: { currentUrl: "library" }, replace: false })
            verify(JSL.stackMoving())
            verify(!window.navigationSettled)
            control("forwardButton").clicked()
            control("settingsButton").clicked()
        })
        tryVerify(function () { return window.navigationSettled })
        compare(urls(), ["qrc:/Home.qml", "page", "library"])
    }

    // While the stack animates the move a press brought, a second press where that one was
    // is the second click of a double click and does nothing; Back, elsewhere, acts at once
    // and the page that was coming goes. Later, a press where the first one was acts.
    function test_buttons_while_the_stack_moves_data() {
        return [
            { tag: "Forward again, then Back", clicks: ["forwardButton", "backButton"], end: ["qrc:/Home.qml", "first"] },
            { tag: "Back at once", clicks: ["backButton"], end: ["qrc:/Home.qml", "first"] },
            { tag: "Forward again", clicks: ["forwardButton"], end: ["qrc:/Home.qml", "first", "second"] }
        ]
    }

    function test_buttons_while_the_stack_moves(data) {
        var first = pushPage(movingPage, { currentUrl: "first", forwardUrl: movingPage,
                                           forwardParams: { currentUrl: "second", forwardUrl: movingPage,
                                                            forwardParams: { currentUrl: "third" } } })
        settleAsTheProgram()
        stack.pushEnter = slowEnter
        mouseClick(control("forwardButton"))
        verify(stack.busy)
        var second = stack.currentItem
        for (var i = 0; i < data.clicks.length; ++i)
            mouseClick(control(data.clicks[i]))
        compare(urls(), data.end)
        compare(first.forwards, 1)
        if (stack.currentItem === second)
            compare(second.forwards, 0, "Forward of the page that came")
        tryCompare(stack, "busy", false)
        compare(urls(), data.end)
        // A moment later a press where the first one was acts.
        tryVerify(function () { return window.navigationSettled })
        mouseClick(control("forwardButton"))
        waitStill()
        compare(urls().length, data.end.length + 1)
    }

    Transition {
        id: slowEnter
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 }
    }

    // What the user typed survives the settings: the window commits the page's edits before
    // it opens the settings over it, also what is still in the field being edited.
    function test_settings_keeps_typed_edits_data() {
        return [
            { tag: "typed, Enter", enter: true },
            { tag: "typed, still in the field", enter: false }
        ]
    }

    function test_settings_keeps_typed_edits(data) {
        var page = forwardTo(Qt.resolvedUrl("EditPage.qml"))
        mouseClick(page.field)
        tryVerify(function () { return page.field.activeFocus })
        page.field.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick("4")
        keyClick("2")
        if (data.enter)
            keyClick(Qt.Key_Return)
        mouseClick(control("settingsButton"))
        waitStill()
        compare(urls(), ["qrc:/Home.qml", "edit", "qrc:/Settings.qml"])
        click("backButton")
        compare(urls(), ["qrc:/Home.qml", "edit"])
        compare(page.saved.value, "42")
        compare(page.field.text, "42")
    }

    // A move the page library is asked for while the stack completes another one is not
    // lost: it follows once the stack is still, in the order asked.
    function test_move_asked_during_a_move_data() {
        var url = movingPage
        var error = function (replace) {
            return function () { JSL.showError("Нет связи", replace) }
        }
        return [
            { tag: "error page pushed while a replace completes",
              move: { url: url, replace: true, params: { currentUrl: "host", whenComplete: error(false) } },
              end: ["qrc:/Home.qml", "host", "ErrorMsg"] },
            { tag: "error page in place of a page that is completing",
              move: { url: url, replace: true, params: { currentUrl: "host", whenComplete: error(true) } },
              end: ["qrc:/Home.qml", "ErrorMsg"] },
            { tag: "error page pushed while a push completes",
              move: { url: url, replace: false, params: { currentUrl: "host", whenComplete: error(false) } },
              end: ["qrc:/Home.qml", "below", "host", "ErrorMsg"] },
            { tag: "wait page pushed as the page shows",
              move: { url: url, replace: false, params: { currentUrl: "host", whenShown: function () {
                  JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Ждите" }, replace: false })
              } } },
              end: ["qrc:/Home.qml", "below", "host", "WaitMsg"] },
            { tag: "two moves asked while a push completes",
              move: { url: url, replace: false, params: { currentUrl: "host", whenComplete: function () {
                  JSL.ui.forward({ url: url, params: { currentUrl: "a" }, replace: false })
                  JSL.ui.forward({ url: url, params: { currentUrl: "b" }, replace: true })
                  error(false)()
              } } },
              end: ["qrc:/Home.qml", "below", "host", "b", "ErrorMsg"] },
            { tag: "error page asked while the window's Forward replaces",
              window: true,
              move: { url: url, replace: true, params: { currentUrl: "host", whenComplete: error(false) } },
              end: ["qrc:/Home.qml", "host", "ErrorMsg"] },
            { tag: "error page asked as a page's own push changes the current page", listen: true, refused: true,
              move: { url: url, replace: false, params: { currentUrl: "host" } },
              end: ["qrc:/Home.qml", "below", "host", "ErrorMsg"] },
            { tag: "wait page pushed as the page shows at the end of its animation", animated: true,
              move: { url: url, replace: false, params: { currentUrl: "host", whenShown: function () {
                  JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Ждите" }, replace: false })
              } } },
              then: function () {},
              end: ["qrc:/Home.qml", "below", "host", "WaitMsg"] },
            { tag: "moves asked while the stack animates", animated: true,
              move: { url: url, replace: false, params: { currentUrl: "host" } },
              then: function () {
                  JSL.ui.forward({ url: url, params: { currentUrl: "a" }, replace: false })
                  error(false)()
              },
              end: ["qrc:/Home.qml", "below", "host", "a", "ErrorMsg"] }
        ]
    }

    function test_move_asked_during_a_move(data) {
        // A move the library can see coming waits; one the stack refuses is asked again.
        if (data.refused)
            ignoreWarning(/in the process of completing/)
        else
            failOnWarning(/in the process of completing/)
        pushPage(movingPage, { currentUrl: "below", forwardUrl: data.move.url, forwardParams: data.move.params,
                               forwardReplace: data.move.replace })
        if (data.animated)
            stack.pushEnter = slowEnter
        if (data.listen) {
            // Asked from inside the stack's own change of its current page.
            var once = function () {
                stack.currentItemChanged.disconnect(once)
                JSL.showError("Нет связи", false)
            }
            stack.currentItemChanged.connect(once)
        }
        if (data.window)
            click("forwardButton")
        else if (data.listen)
            stack.push(data.move.url, data.move.params)
        else
            JSL.ui.forward(data.move)
        if (data.animated) {
            verify(stack.busy)
            data.then()
        }
        tryVerify(function () { return !stack.busy && JSON.stringify(urls().map(name)) === JSON.stringify(data.end) },
                  5000, JSON.stringify(urls()))
        wait(0)
        compare(urls().map(name), data.end)
        if (data.end[data.end.length - 1] === "ErrorMsg") {
            compare(stack.currentItem.msgDetail, "Нет связи")
            verify(control("backButton").visible, "a way out")
        }
    }

    function name(url) {
        return url.indexOf("ErrorMsg") === 0 ? "ErrorMsg" : (url.indexOf("qrc:/WaitMsg") === 0 || url.indexOf("WaitMsg") === 0 ? "WaitMsg" : url)
    }
}
