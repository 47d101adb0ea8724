import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "../common"

// The Aerix settings page against netdevice.py as the controller.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: hostComponent
        DeviceHost {}
    }

    Component {
        id: colorSpy
        SignalSpy { signalName: "colorChanged" }
    }

    SignalSpy {
        id: toasts
        target: INFO
        signalName: "toast"
    }

    TestCase {
        name: "AerixPage"
        when: windowShown

        readonly property string ip: "127.0.0.210"
        readonly property string uid: "00112233445566778899aabbccddeeff"
        property var host
        property var page
        property var doc

        function document() {
            return {
                "device": { "caption": "Aerix", "code": 1200, "firmware": "1.51", "project": "x", "timezone": 240,
                            "port": { "addr": 1, "speed": 3 },
                            "keyboard": { "sens0": 30, "layout": 2 } },
                "network": { "networkName": "Aerix-1",
                             "wifi": { "ssid": "Home", "password": "home-pass", "txPower": 20, "beaconInterval": 100 },
                             "ipv4": { "gettingType": 0, "ip": "10.0.0.5", "netmask": "255.0.0.0", "gateway": "10.0.0.1", "dns": "10.0.0.1" } },
                "identification": { "web": { "login": "admin", "paired": true, "password": "secret12" } }
            }
        }

        function init() {
            toasts.clear()
            WF.setScanResult([])
            host = createTemporaryObject(hostComponent, root)
            host.start()
            // Paired: the window's pairing record holds a transport password.
            host.settings().setValue("Authorization/" + uid + "t", 7)
        }

        // The main window forgot the pairing: its record holds no transport password.
        function pairingForgotten() {
            return Number(host.settings().value("Authorization/" + uid + "t", 7)) === -1
        }

        function cleanup() {
            NETDEV.stop()
            INFO.applayTranslator("ru")
        }

        function open(edit, params) {
            doc = document()
            if (edit)
                edit(doc)
            var p = params || {}
            var properties = {
                "connection": { "devIP": p.devIP !== undefined ? p.devIP : ip },
                "settings": doc,
                "parameters": { "hwType": p.hwType !== undefined ? p.hwType : 1200, "ver": p.ver !== undefined ? p.ver : 1,
                                "build": p.build !== undefined ? p.build : 51,
                                "swGuid": p.swGuid !== undefined ? p.swGuid : "",
                                "swVersion": p.swVersion !== undefined ? p.swVersion : 0,
                                "swBuild": p.swBuild !== undefined ? p.swBuild : 0, "invalidProject": !!p.invalidProject,
                                "uid": "00112233445566778899aabbccddeeff" }
            }
            page = host.stackView.push("qrc:/Devices/Aerix/configuration.qml", properties)
            verify(page !== null)
            tryCompare(host.stackView, "busy", false)
            return page
        }

        function child(name) {
            var item = findChild(page, name)
            verify(item !== null, name)
            return item
        }

        function popupButton(popupName, buttonName) {
            return findChild(child(popupName).contentItem, buttonName)
        }

        // HTTP only, on the suite's loopback address.
        function serve(options) {
            verify(NETDEV.start(["serve", "--ip", ip, "--no-udp", "--no-modbus"].concat(options || []), false),
                   "netdevice started: " + NETDEV.diagnostics())
        }

        // The requests the device saw, their bodies as text.
        function requests() {
            return NETDEV.eventArray("http").map(function (r) {
                r.bodyBytes = r.body.length / 2
                r.body = decodeURIComponent(r.body.replace(/(..)/g, "%$1"))
                return r
            })
        }

        function save() {
            verify(host.forward())
            tryCompare(child("uploadSettingsPopup"), "opened", true)
            mouseClick(popupButton("uploadSettingsPopup", "action"))
        }

        function test_freshPageIsUnchanged_data() {
            return [{ tag: "as sent", edit: null },
                    { tag: "time zone 190", edit: function(d) { d.device.timezone = 190 }, zone: 180 },
                    { tag: "long name", edit: function(d) { d.network.networkName = "N".repeat(40) }, name: "N".repeat(31) },
                    { tag: "slider out of range", edit: function(d) { d.network.wifi.txPower = 500; d.network.wifi.beaconInterval = 7 } }]
        }

        function test_freshPageIsUnchanged(data) {
            open(data.edit)
            verify(!page.changed())
            if (data.zone !== undefined) {
                compare(doc.device.timezone, data.zone)
                compare(child("timeZone").currentText, "(GMT +3:00) Москва, Санкт-Петербург, Минск, Багдад, Эр-Рияд")
            }
            if (data.name !== undefined)
                compare(doc.network.networkName, data.name)
            // Forward without a question, and without a request.
            verify(host.forward())
            tryCompare(host.stackView, "busy", false)
            compare(host.stackNames().pop(), "LoadProject")
            compare(host.page.settings, doc)
        }

        function test_changedAndBack() {
            open()
            child("networkName").text = "Другое имя"
            verify(page.changed())
            verify(host.back())
            tryCompare(child("backSettingsPopup"), "opened", true)
            mouseClick(popupButton("backSettingsPopup", "cancel"))
            tryCompare(child("backSettingsPopup"), "visible", false)
            // Changed back: both buttons move at once again.
            child("networkName").text = "Aerix-1"
            verify(!page.changed())
            child("networkName").text = "Другое имя"
            verify(host.back())
            tryCompare(child("backSettingsPopup"), "opened", true)
            mouseClick(popupButton("backSettingsPopup", "action"))
            tryCompare(host.stackView, "busy", false)
            compare(host.stackNames(), ["Home", "ConfigDevSearch", "LoadProject"])
        }

        function test_saveRequest() {
            serve()
            open(null, { "devIP": "::ffff:" + ip })
            child("networkName").text = "Дом № 5"
            doc.network.wifi.password = "a&b=c%d+e"
            // A document whose web password differs: the save still uses the baseline's.
            doc.identification.web.password = "changed"
            // The page may be replaced, and gone, as soon as the answer is in.
            var connection = page.connection
            save()
            tryVerify(function() { return requests().length === 1 }, 5000)
            var r = requests()[0]
            compare(r.method, "POST")
            compare(r.path, "/control")
            compare(r.headers["Authorization"], "Basic " + Qt.btoa("admin:secret12"))
            // Qt's request names the character set after the type.
            verify(r.headers["Content-Type"].indexOf("application/x-www-form-urlencoded") === 0, r.headers["Content-Type"])
            compare(Number(r.headers["Content-Length"]), r.bodyBytes)
            var expected = { "device": { "timezone": 240, "port": { "addr": 1, "speed": 3 }, "keyboard": { "sens0": 30 } },
                             "network": doc.network,
                             "identification": { "web": { "password": "changed" } } }
            compare(r.body, "CMD=CFG&ARGS=" + JSON.stringify(expected))
            verify(r.body.indexOf("a&b=c%d+e") > 0)
            // Counted in bytes: three two-byte letters and a three-byte sign in the name.
            compare(r.bodyBytes, r.body.length + 5)
            compare(connection.devIP, ip)
            // A new web password: pairing forgotten and the controller searched again.
            tryVerify(function() { return host.stackNames().pop() === "SelectMode" }, 5000)
            verify(pairingForgotten())
            compare(toasts.signalArguments[0][0], "Настройки сохранены")
        }

        function test_saveAnswers_data() {
            return [
                { tag: "200, time zone only", options: [], edit: "zone", toast: "Настройки сохранены", to: "LoadProject", cleared: 0 },
                { tag: "202, other network", options: ["--control-status", "202"], edit: "ssid", toast: "Настройки сохранены", to: "SelectMode", cleared: 0 },
                { tag: "500", options: ["--control-status", "500"], edit: "zone", failure: "Ошибка записи настроек в контроллер: контроллер не смог принять запрос (HTTP 500).", to: "configuration", cleared: 0 },
                { tag: "401", options: ["--web-password", "another"], edit: "zone", failure: "Ошибка записи настроек в контроллер: контроллер отказал в доступе (HTTP 401). Выполните сопряжение с ним заново или проверьте пароль.", to: "configuration", cleared: 1 }
            ]
        }

        function test_saveAnswers(data) {
            serve(data.options)
            open()
            if (data.edit === "zone") {
                child("timeZone").currentIndex = 22
                child("timeZone").activated(22)
            } else {
                page.chooseNetwork("Office", "o")
            }
            save()
            if (data.to === "configuration") {
                // The reason stays on the page, no toast that goes.
                tryCompare(child("requestText"), "text", data.failure, 5000)
                verify(child("requestState").visible)
                compare(toasts.count, 0)
                compare(pairingForgotten(), data.cleared === 1)
                compare(host.page, page)
                verify(page.changed())
                verify(!page.busy)
                return
            }
            tryCompare(toasts, "count", 1, 5000)
            compare(toasts.signalArguments[0][0], data.toast)
            compare(pairingForgotten(), data.cleared === 1)
            tryVerify(function() { return host.stackNames().pop() === data.to })
            // Replaced, not pushed.
            compare(host.stackNames().length, 4)
            if (data.to === "LoadProject")
                compare(host.page.settings, doc)
        }

        function test_resets_data() {
            return [{ tag: "factory", popup: "factoryResetPopup", item: "factoryItem", body: "CMD=FORMAT", options: [], ok: true },
                    { tag: "settings", popup: "settingsResetPopup", item: "resetItem", body: "CMD=DFL", options: [], ok: true },
                    { tag: "settings 401 keeps pairing", popup: "settingsResetPopup", item: "resetItem", body: "CMD=DFL",
                      options: ["--web-password", "another"], ok: false }]
        }

        function test_resets(data) {
            serve(data.options)
            open()
            // The resets authorize with the document's password.
            doc.identification.web.password = data.ok ? "secret12" : "secret12x"
            mouseClick(child("serviceButton"))
            tryCompare(child("fastServiceMenu"), "opened", true)
            mouseClick(child(data.item))
            tryCompare(child(data.popup), "opened", true)
            mouseClick(popupButton(data.popup, "action"))
            if (data.ok)
                tryCompare(toasts, "count", 1, 5000)
            else
                tryCompare(page, "failure", "Ошибка сброса настроек: контроллер отказал в доступе (HTTP 401). Выполните сопряжение с ним заново или проверьте пароль.", 5000)
            var r = requests()[0]
            compare(r.body, data.body)
            compare(r.headers["Authorization"], "Basic " + Qt.btoa("admin:" + doc.identification.web.password))
            if (data.ok) {
                compare(toasts.signalArguments[0][0], "Настройки сброшены")
                tryVerify(function() { return host.stackNames().pop() === "SelectMode" })
                verify(pairingForgotten())
            } else {
                compare(toasts.count, 0)
                verify(!pairingForgotten())
                compare(host.page, page)
            }
        }

        // Whatever the controller does, each request ends within its bound, and the page says
        // what was asked and what came back, in the user's words and language: a refusal by
        // what its HTTP status means, no answer as not confirmed, with why.
        function test_failures_data() {
            var rows = []
            var devices = [{ name: "refusing, 500", options: ["--control-status", "500"],
                             ru: ": контроллер не смог принять запрос (HTTP 500).",
                             en: ": the controller could not take the request (HTTP 500)." },
                           { name: "wrong password", options: ["--web-password", "another"],
                             ru: ": контроллер отказал в доступе (HTTP 401). Выполните сопряжение с ним заново или проверьте пароль.",
                             en: ": the controller refused access (HTTP 401). Pair with it again or check the password." },
                           { name: "unknown request", options: ["--control-status", "404"],
                             ru: ": контроллер отклонил запрос (HTTP 404).",
                             en: ": the controller rejected the request (HTTP 404)." },
                           { name: "silent", options: ["--hang", "control"], none: true,
                             ru: ": контроллер не отвечает 2 с.", en: ": the controller has not answered for 2 s." },
                           { name: "no listener", options: null, none: true,
                             ru: ": контроллер отказал в подключении.", en: ": the controller refused the connection." },
                           { name: "garbage", options: ["--garbage", "control"], none: true,
                             ru: ": контроллер ответил не по HTTP.", en: ": the controller's answer is not HTTP." },
                           { name: "closing", options: ["--close", "control"], none: true,
                             ru: ": контроллер закрыл подключение, не ответив.",
                             en: ": the controller closed the connection without an answer." }]
            var requests = [{ name: "save",
                              ru: { refused: "Ошибка записи настроек в контроллер", unconfirmed: "Запись настроек не подтверждена" },
                              en: { refused: "Error writing the settings to the controller",
                                    unconfirmed: "Writing the settings is not confirmed" } },
                            { name: "factory",
                              ru: { refused: "Ошибка восстановления заводских настроек",
                                    unconfirmed: "Восстановление заводских настроек не подтверждено" },
                              en: { refused: "Error restoring the factory settings",
                                    unconfirmed: "Restoring the factory settings is not confirmed" } },
                            { name: "settings",
                              ru: { refused: "Ошибка сброса настроек", unconfirmed: "Сброс настроек не подтверждён" },
                              en: { refused: "Error resetting the settings",
                                    unconfirmed: "Resetting the settings is not confirmed" } }]
            var langs = ["ru", "en"]
            for (var l = 0; l < langs.length; ++l) {
                for (var d = 0; d < devices.length; ++d) {
                    for (var r = 0; r < requests.length; ++r) {
                        // Every way in Russian; in English each request once refused and once unanswered.
                        if (langs[l] === "en" && d !== r && d !== r + 3)
                            continue
                        var words = requests[r][langs[l]]
                        var text = (devices[d].none ? words.unconfirmed : words.refused) + devices[d][langs[l]]
                        rows.push({ tag: devices[d].name + ", " + requests[r].name + ", " + langs[l], lang: langs[l],
                                    options: devices[d].options, request: requests[r].name, text: text,
                                    // Only a save refused for its password forgets the pairing.
                                    forgets: requests[r].name === "save" && devices[d].name === "wrong password" })
                    }
                }
            }
            return rows
        }

        // Starts a request as the user does: the save question for a changed time zone, or a
        // reset from the service menu.
        function ask(request) {
            if (request === "save") {
                child("timeZone").currentIndex = 22
                child("timeZone").activated(22)
                save()
                return
            }
            var item = request === "factory" ? "factoryItem" : "resetItem"
            var popup = request === "factory" ? "factoryResetPopup" : "settingsResetPopup"
            mouseClick(child("serviceButton"))
            tryCompare(child("fastServiceMenu"), "opened", true)
            mouseClick(child(item))
            tryCompare(child(popup), "opened", true)
            mouseClick(popupButton(popup, "action"))
        }

        function test_failures(data) {
            INFO.applayTranslator(data.lang)
            if (data.options !== null)
                serve(data.options)
            open()
            var started = Date.now()
            ask(data.request)
            tryCompare(page, "busy", false, 6000)
            verify(Date.now() - started < 5000, "ended within the bound")
            var shown = child("requestText").text
            compare(shown, data.text)
            // Nothing of the system's own words, nor of the other language.
            verify(!/HTTP:|Unauthorized|Internal|refused\)/.test(shown), shown)
            if (data.lang === "en")
                verify(!/[А-Яа-яЁё]/.test(shown), shown)
            verify(child("requestState").visible)
            verify(!child("requestBusy").visible)
            compare(toasts.count, 0)
            compare(pairingForgotten(), data.forgets === true)
            // The page is usable again, and stays.
            verify(child("serviceButton").enabled)
            compare(host.page, page)
        }

        // The reason stays until the user moves on: longer than a toast shows, until the next
        // request, whose busy sign takes its place.
        function test_reasonStays() {
            serve(["--control-status", "500"])
            open()
            ask("factory")
            tryCompare(page, "busy", false, 5000)
            var text = "Ошибка восстановления заводских настроек: контроллер не смог принять запрос (HTTP 500)."
            compare(child("requestText").text, text)
            // A toast would be gone by now.
            wait(2600)
            compare(child("requestText").text, text)
            verify(child("requestState").visible)
            NETDEV.stop()
            serve(["--hang", "control"])
            ask("save")
            tryCompare(page, "busy", true)
            compare(child("requestText").text, "Запись настроек в контроллер...")
            verify(child("requestBusy").visible)
            compare(page.failure, "")
        }

        function test_busyWhileRequestIsOut() {
            serve(["--hang", "control"])
            open()
            child("timeZone").currentIndex = 22
            child("timeZone").activated(22)
            save()
            tryVerify(function() { return requests().length === 1 }, 5000)
            verify(page.busy)
            verify(!child("serviceButton").enabled)
            // The sign that the request is out, and what it asks.
            verify(child("requestState").visible)
            verify(child("requestBusy").visible)
            compare(child("requestText").text, "Запись настроек в контроллер...")
            verify(host.forward())
            tryCompare(child("uploadSettingsPopup"), "opened", true)
            verify(!popupButton("uploadSettingsPopup", "action").enabled)
            popupButton("uploadSettingsPopup", "cancel").clicked()
            // The page goes; its request is dropped and moves nothing later.
            host.stackView.pop()
            tryCompare(host.stackView, "busy", false)
            compare(host.stackNames(), ["Home", "ConfigDevSearch", "LoadProject"])

            compare(toasts.count, 0)
        }

        function test_marks_data() {
            return [{ tag: "no table entry", hwType: 1200, ver: 1, build: 51, fw: "", update: true },
                    { tag: "older firmware", hwType: 12544, ver: 5, build: 90, fw: " - устаревшая", update: true },
                    { tag: "newer firmware", hwType: 12544, ver: 5, build: 99, fw: "", update: false },
                    { tag: "damaged project", hwType: 1200, ver: 1, build: 51, fw: "", update: true, invalid: true,
                      project: "проект поврежден, требуется загрузка" }]
        }

        function test_marks(data) {
            open(null, { "hwType": data.hwType, "ver": data.ver, "build": data.build, "invalidProject": !!data.invalid })
            compare(child("firmwareMark").text, data.fw)
            compare(child("firmwareMark").blinking, data.fw.length > 0)
            if (data.project !== undefined)
                compare(child("projectMark").text, data.project)
            var menu = child("fastServiceMenu")
            menu.open()
            tryCompare(menu, "opened", true)
            compare(child("updateItem").visible, data.update)
            // A hidden item takes no room.
            compare(child("updateItem").height > 0, data.update)
            menu.close()
            if (data.hwType === 1200) {
                compare(page.title, "Настройка ")
                verify(!child("picture").visible)
            }
        }

        // The project mark blinks by the project's state, not by what it says: in English too.
        // Its texts stay as written, but for the current project's.
        function test_projectMark_data() {
            // A Pelno panel: its standard project is 4.12.
            function panel(guid, build, damaged) {
                return { "hwType": 12544, "ver": 5, "build": 95, "swGuid": guid, "swVersion": 4, "swBuild": build,
                         "invalidProject": !!damaged }
            }
            var standard = "c21d14c83c564a8b950e0bb5e78bec97"
            var current = panel(standard, 12)
            var older = panel(standard, 11)
            var other = panel("00000000000000000000000000000001", 12)
            var damaged = panel(standard, 12, true)
            return [
                { tag: "current", params: current, mark: "- актуальная", version: "v 4.12", blinking: false },
                { tag: "older build", params: older, mark: " - устаревшая", version: "v 4.11", blinking: true },
                { tag: "other project", params: other, mark: " - нестандартный проект", version: "v 4.12", blinking: true },
                { tag: "damaged", params: damaged, mark: "проект поврежден, требуется загрузка", version: "", blinking: true },
                { tag: "no table entry", params: {}, mark: "", version: "v 0.0", blinking: false },
                { tag: "current, English", lang: "en", params: current, mark: "- current", version: "v 4.12", blinking: false },
                { tag: "older build, English", lang: "en", params: older, mark: " - устаревшая", version: "v 4.11", blinking: true },
                { tag: "damaged, English", lang: "en", params: damaged, mark: "проект поврежден, требуется загрузка", version: "",
                  blinking: true },
                { tag: "no table entry, English", lang: "en", params: {}, mark: "", version: "v 0.0", blinking: false },
                // The language changes under the open page.
                { tag: "current, to English", switchTo: "en", params: current, mark: "- current", version: "v 4.12", blinking: false },
                { tag: "older build, to English", switchTo: "en", params: older, mark: " - устаревшая", version: "v 4.11",
                  blinking: true }
            ]
        }

        function test_projectMark(data) {
            // The window the host opened before its start goes at the next turn of the event
            // loop; a language switch before then would retranslate it half gone.
            wait(0)
            INFO.applayTranslator(data.lang !== undefined ? data.lang : "ru")
            open(null, data.params)
            if (data.switchTo !== undefined)
                INFO.applayTranslator(data.switchTo)
            var mark = child("projectMark")
            compare(mark.text, data.mark)
            compare(child("projectVersion").text, data.version)
            compare(mark.blinking, data.blinking)
            compare(mark.animating, data.blinking)
            if (!data.blinking)
                compare(mark.color, Qt.color("white"))
            // The caption reads on one line with the value's first text; the mark, where there
            // is a version, on the line below it.
            var caption = child("projectCaption")
            var version = child("projectVersion")
            var first = data.version !== "" ? version : mark
            waitForItemPolished(page)
            tryVerify(function() { return first.height > 0 })
            compare(version.visible, data.version !== "")
            compare(mark.visible, data.mark !== "")
            compare(Math.round(first.mapToItem(page, 0, first.baselineOffset).y),
                    Math.round(caption.mapToItem(page, 0, caption.baselineOffset).y))
            if (data.version !== "" && data.mark !== "")
                verify(mark.mapToItem(page, 0, 0).y >= version.mapToItem(page, 0, version.height).y - 1)
        }

        // A blinking mark changes its colour a few times a second, not once a frame, and only
        // while the page shows: under the next page it rests, white.
        function test_marksBlinkInStepsWhileShown() {
            // Outdated firmware, and a project other than the standard one.
            open(null, { "hwType": 12544, "ver": 5, "build": 90 })
            var marks = [child("firmwareMark"), child("projectMark")]
            compare(marks[0].text, " - устаревшая")
            compare(marks[1].text, " - нестандартный проект")
            var spies = marks.map(function(mark) { return createTemporaryObject(colorSpy, root, { "target": mark }) })
            var clock = Date.now()
            for (var i = 0; i < marks.length; ++i)
                verify(marks[i].animating, marks[i].objectName)
            // Four colour steps take half a second at least, even in the quick fades; a fade
            // drawn frame by frame goes through them in a few frames.
            tryVerify(function() { return spies[0].count >= 4 && spies[1].count >= 4 }, 5000)
            var seconds = (Date.now() - clock) / 1000
            for (i = 0; i < marks.length; ++i) {
                var name = marks[i].objectName
                verify(seconds > 0.4, name + ": " + spies[i].count + " colours in " + seconds + " s")
                verify(spies[i].count / seconds < 10, name + ": " + spies[i].count + " colours in " + seconds + " s")
            }

            // Unchanged: Forward pushes the next page over this one.
            verify(host.forward())
            tryCompare(host.stackView, "busy", false)
            compare(host.stackNames().pop(), "LoadProject")
            for (i = 0; i < marks.length; ++i) {
                verify(!marks[i].visible, marks[i].objectName)
                verify(!marks[i].animating, marks[i].objectName)
                compare(marks[i].color, Qt.color("white"))
            }

            verify(host.back())
            tryCompare(host.stackView, "busy", false)
            compare(host.page, page)
            for (i = 0; i < marks.length; ++i) {
                verify(marks[i].visible, marks[i].objectName)
                verify(marks[i].animating, marks[i].objectName)
            }
        }

        function test_updateOffer() {
            var pushed = null
            var original = JSL.ui.forward
            JSL.ui.forward = function(params) { pushed = params }
            open()
            page.openUpdate()
            var popup = child("uploadFirwarePopup")
            tryCompare(popup, "opened", true)
            compare(popup.lastFirmware, "1.51")
            compare(popup.lastFirmwarePath, ":/Devices/Aerix/firmware-4b0-1-51.cbin")
            mouseClick(popupButton("uploadFirwarePopup", "action"))
            JSL.ui.forward = original
            compare(pushed.url, "qrc:/LoadFirwareProcess.qml")
            verify(!pushed.replace)
            compare(pushed.params.firmwarePath, ":/Devices/Aerix/firmware-4b0-1-51.cbin")
            compare(pushed.params.forwardUrl, "qrc:/mobile/SelectMode.qml")
            compare(pushed.params.settings, doc)
            compare(pushed.params.connection.devIP, ip)
        }

        function test_noUpdateOffered() {
            open(null, { "hwType": 4097 })
            page.openUpdate()
            var popup = child("uploadFirwarePopup")
            tryCompare(popup, "opened", true)
            compare(popup.text, "Обновление версии не найдено.")
            verify(!popupButton("uploadFirwarePopup", "action").enabled)
        }

        function test_dhcpHidesAndKeeps() {
            open()
            verify(!child("ipv4Fields").visible)
            child("gettingType").currentIndex = 1
            verify(child("ipv4Fields").visible)
            compare(child("ip").text, "10.0.0.5")
            child("gettingType").currentIndex = 0
            verify(!child("ipv4Fields").visible)
            compare(doc.network.ipv4.ip, "10.0.0.5")
            compare(doc.network.ipv4.gettingType, 0)
            verify(!page.changed())
        }

        // Half an address typed into one of the address fields is taken back when the user
        // leaves the field: the document holds the address again, and nothing counts as changed.
        function test_addressTakenBack_data() {
            return [{ tag: "ip", field: "ip", address: "10.0.0.5" },
                    { tag: "netmask", field: "netmask", address: "255.0.0.0" },
                    { tag: "gateway", field: "gateway", address: "10.0.0.1" },
                    { tag: "dns", field: "dns", address: "10.0.0.1" }]
        }

        function test_addressTakenBack(data) {
            open(function(d) { d.network.ipv4.gettingType = 1 })
            var field = child(data.field)
            verify(field.visible)
            // The lower fields lie below the fold: the user tabs into them.
            field.forceActiveFocus()
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Backspace)
            verify(!field.acceptableInput, field.text)
            verify(page.changed())
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return !field.activeFocus })
            compare(field.text, data.address)
            compare(doc.network.ipv4[data.field], data.address)
            verify(!page.changed())
        }

        function test_networkChoice() {
            WF.setScanResult(["Cafe", "Office"])
            favourites("")
            open()
            tryCompare(page.nearWiFiSSIDs, "count", 2)
            mouseClick(child("changeSsid"))
            var popup = child("setNewSSIDPopup")
            tryCompare(popup, "opened", true)
            // Not a favourite: form 1 asks for the password.
            page.rowClicked("Cafe")
            var wizard = child("wizard")
            tryCompare(wizard, "opened", true)
            tryCompare(wizard, "currentStep", 0)
            compare(wizard.titleText, "Пароль от Cafe")
            wizard.input.setProperty(0, "value", "cafe&1")
            wizard.confirm()
            wizard.confirm()
            compare(doc.network.wifi.ssid, "Cafe")
            compare(doc.network.wifi.password, "cafe&1")
            compare(child("ssidLabel").text, "Cafe")
            compare(child("favStore").favSSIDsJSON, '[{"ssid":"Cafe","password":"cafe&1"}]')
            tryCompare(popup, "visible", false)
            verify(page.changed())

            // A favourite is chosen without a question, an empty password too.
            page.addToFav("Open", "")
            mouseClick(child("changeSsid"))
            tryCompare(popup, "opened", true)
            page.rowClicked("Open")
            compare(doc.network.wifi.ssid, "Open")
            compare(doc.network.wifi.password, "")
            verify(!wizard.visible)

            // Form 2 for another network stores the password and keeps the popup.
            mouseClick(child("changeSsid"))
            tryCompare(popup, "opened", true)
            page.newPassword("Cafe")
            tryCompare(wizard, "opened", true)
            tryCompare(wizard, "currentStep", 0)
            wizard.input.setProperty(0, "value", "new")
            wizard.confirm()
            compare(page.favPassword("Cafe"), "new")
            verify(popup.visible)
            compare(doc.network.wifi.password, "")

            // Form 3 with the name of a favourite and the option cleared removes it.
            page.otherNetwork()
            tryCompare(wizard, "opened", true)
            tryCompare(wizard, "currentStep", 0)
            wizard.input.setProperty(0, "value", "Cafe")
            wizard.input.setProperty(1, "value", "x")
            wizard.input.setProperty(2, "value", false)
            wizard.confirm(); wizard.confirm(); wizard.confirm()
            compare(doc.network.wifi.ssid, "Cafe")
            compare(page.favPassword("Cafe"), undefined)
            // The row stays, unmarked.
            compare(page.nearWiFiSSIDs.get(page.findRow("Cafe")).fav, false)

            // Removing a favourite leaves the document's choice alone.
            page.removeFromFav("Open")
            compare(doc.network.wifi.ssid, "Cafe")
            compare(child("favStore").favSSIDsJSON, "[]")
        }

        // Sets the favourites in the store before a page reads them.
        function favourites(text) {
            var s = createTemporaryQmlObject('import "qrc:/Components"; AppSettings { property string favSSIDsJSON: "" }', root)
            s.favSSIDsJSON = text
            s.destroy()
        }

        function test_oneScan() {
            WF.setScanResult(["Cafe"])
            open()
            tryCompare(page.nearWiFiSSIDs, "count", 1)
            mouseClick(child("changeSsid"))
            tryCompare(child("setNewSSIDPopup"), "opened", true)
            wait(0)
            compare(page.nearWiFiSSIDs.count, 1)
            // A scan that ends after the page has gone reaches nothing.
            host.stackView.pop()
            tryCompare(host.stackView, "busy", false)
            WF.setScanResult(["Late"])
            WF.scanStart()
            wait(0)
        }
    }
}
