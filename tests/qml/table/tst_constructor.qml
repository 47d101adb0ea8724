import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/logic.js" as JSL

// The DUI host page, opened as the project page opens it, with the real DEVICE, DATA and
// the constructor file link; the app contract member by member as the DUI pages use it.
Item {
    id: root
    width: 1024
    height: 768

    Component { id: lockedPage; LockedPage {} }
    Component { id: pageA; PageA {} }
    Component { id: pageB; PageB {} }
    Component { id: overlayPage; OverlayPage {} }

    // Goes on counting as long as the window's thread is its own.
    Timer {
        id: ticker
        property int count: 0
        interval: 10
        repeat: true
        running: true
        onTriggered: ++count
    }

    TestCase {
        id: test
        name: "Constructor"
        when: windowShown

        property var host
        property var app

        Component { id: hostComponent; DeviceHost {} }

        function variable(name, group, register, value) {
            return { "name": name, "group": group, "type": "ushort", "value": value,
                     "source": { "modbus": { "register": register, "period": 0, "address": 99 } } }
        }

        function description(data) {
            return JSON.stringify({
                "version": 3,
                "hmi": { "-2": {
                    "data": data !== undefined ? data : [
                        variable("m1", "Main1", 20, 1),
                        variable("m2", "Main2", 21, 2),
                        variable("other", "Other", 22, 3)
                    ],
                    "ui": { "initial": "config", "screens": { "config": { "caption": "Настройки", "content": [] } } }
                } }
            })
        }

        function serial(addr) {
            return { "addr": addr, "port": "ttyQ1", "baudrate": 38400, "parity": 3, "protocol": "RS485" }
        }

        function ethernet() {
            return { "protocol": "Ethernet", "devIP": "127.0.0.252", "devType": 2, "devName": "n" }
        }

        // The project page's forward parameters for a deciphered configuration file.
        function open(extra) {
            DEVICE.dataSource = DATA
            var params = { "configFile": description(), "device": DEVICE, "showPreloads": false,
                           "isConstructor": false, "start": "screen", "entropy": 16,
                           "connection": serial(5) }
            for (var key in extra)
                params[key] = extra[key]
            app = host.openEntry("qrc:/Constructor.qml", params)
            verify(app, "the host page opens")
            waitStill()
            return app
        }

        function waitStill() {
            tryVerify(function() { return !host.stackView.busy })
        }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            waitStill()
        }

        function hostStack(extra) {
            return ["Home", "ConfigDevSearch", "LoadProject", "Constructor"].concat(extra !== undefined ? extra : [])
        }

        function init() {
            LINK.useRecorder()
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            TOOLS.fileAnswer = ""
            host = createTemporaryObject(hostComponent, root)
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        function cleanup() {
            app = null
            DATA.clear()
            DATA.resume()
        }

        function test_opening_data() {
            return [
                { tag: "RS485", connection: serial(5), address: 5,
                  link: { "port": "ttyQ1", "baudrate": 38400, "parity": 3, "devIP": "" } },
                { tag: "Ethernet after RS485", connection: ethernet(), address: 0, before: serial(7),
                  link: { "port": "", "baudrate": 9600, "parity": 2, "devIP": "127.0.0.252" } }
            ]
        }

        function test_opening(data) {
            if (data.before) {
                open({ "connection": data.before })
                compare(DEVICE.address, data.before.addr)
                init()
            }
            verify(DATA.loadFromObj({ "data": [variable("stale", "Main1", 1, 0)] }))
            open({ "connection": data.connection })
            compare(DEVICE.address, data.address)
            compare(DATA.variable("stale"), null)
            compare(DATA.varList.map(function(v) { return v.objectName }).sort(), ["m1", "m2", "other"])
            for (var name of ["m1", "m2", "other"])
                compare(DATA.variable(name).getProperty("source").modbus.address, data.address, name)
            var link = DATA.getTransport("modbus")
            for (var key in data.link)
                compare(link[key], data.link[key], key)
            compare(DATA.getTransport("constructorfile").duiFile, DEVICE.duiFile)

            // One screen page, with the device, the navigation group and the initial screen.
            compare(app.stack.depth, 1)
            var screen = app.stack.currentItem
            verify(screen.device === DEVICE)
            verify(screen.group === app.group)
            compare(screen.hmiScreenId, null)
        }

        function test_pageProtocol() {
            open()
            compare(app.title, "Конфигурирование")
            compare(app.previosVisible, false)
            compare(app.previosCaption, "<<< Закрыть")
            compare(app.forwardCaption, "Закрыть")
            compare(app.forwardVisible, true)
            compare(app.showPreloads, false)
            compare(app.isConstructor, false)
            compare(app.toolbarButtons.map(function(b) { return [b.icon, b.text] }),
                    [["qrc:/resources/save.svg", "Сохранить данные в файл"],
                     ["qrc:/resources/open.svg", "Прочитать из файла"]])
        }

        // "Закрыть" returns to the project page and leaves DATA empty.
        function test_close() {
            open()
            RECORDER.hold = true
            app.asyncReadFromDevice(lockedPage.createObject(root), "", 0)
            verify(RECORDER.pending())
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch", "LoadProject"])
            compare(DATA.varList.length, 0)
            compare(DATA.getTransport("modbus"), undefined)
            verify(RECORDER.log().indexOf("modbus syncStop") >= 0, RECORDER.log().join("; "))
            // A late end finds no handler of the closed host.
            DATA.syncEnd(false)
            waitStack(["Home", "ConfigDevSearch", "LoadProject"])
        }

        function test_group() {
            open()
            var group = app.group
            compare([group.name, group.id, group.rights, group.privileges], ["Навигация", -1, 15, []])
            verify(group.resource("navigation") === app.navigation)
            compare(group.resource("devices"), undefined)
            verify(app.cloud.group(-1) === group)
            verify(app.cloud.group(42) === group)
            var navigation = app.navigation.asJsonValue
            compare(navigation.length, 1)
            compare(navigation[0].type, "device")
            compare(navigation[0].address, 5)
            compare(JSON.stringify(app.cloud.navigations.rootNavigation), JSON.stringify(navigation))
        }

        function test_cloudMenuAndSelection() {
            open()
            compare(app.cloud.alarmNotifyDevices, [])
            compare(app.cloud.setPersonalization("a/b", 1), undefined)
            compare(app.cloud.removePersonalization("a/b"), undefined)
            compare(app.menu.setChecked("x"), undefined)
            compare(app.hmiScreenId, null)
            compare(app.selectedItems, [])
            app.setSelectedItems(["e1", "e2"])
            compare(app.selectedItems, ["e1", "e2"])
            var select = signalSpy.createObject(test, { target: app, signalName: "selectItem" })
            app.selectItem("editor", Qt.ShiftModifier)
            compare(select.count, 1)
            compare(select.signalArguments[0][1], Qt.ShiftModifier)
            var property = signalSpy.createObject(test, { target: app, signalName: "propertyItem" })
            app.propertyItem("editor")
            compare(property.count, 1)
        }

        Component { id: signalSpy; SignalSpy {} }

        function test_navMoveContainer_data() {
            return [
                { tag: "group, no items", items: [], type: "group", uid: 5, result: true },
                { tag: "device, no items", items: [], type: "device", uid: 5, result: false },
                { tag: "group that is an item", items: [{ type: "group", uid: 5 }], type: "group", uid: 5, result: false },
                { tag: "group of another uid", items: [{ type: "group", uid: 4 }], type: "group", uid: 5, result: true },
                { tag: "no list at all", items: undefined, type: "group", uid: 5, result: true, count: 0 }
            ]
        }

        function test_navMoveContainer(data) {
            open()
            var container = app.navMoveContainer
            compare([container.groupUID, container.count, container.moving], [-1, 0, false])
            container.items = data.items
            compare(container.count, data.count !== undefined ? data.count : data.items.length)
            compare(container.highlight(data.type, data.uid), data.result)
        }

        function test_style() {
            open()
            var style = app.style
            verify(app.width > 0 && app.height > 0)
            compare([style.width, style.height], [app.width, app.height])
            compare(style.outer, Math.max(app.width, app.height))
            compare(style.inner, Math.min(app.width, app.height))
            compare([style.isMobile, style.highlightCurrentFocus], [false, false])
            // Later resizes leave it.
            var width = style.width
            host.window.width = 900
            tryVerify(function() { return app.width !== width })
            compare(style.width, width)
        }

        function test_toast() {
            open()
            var toast = app.toast
            verify(!toast.visible)
            toast.show("первое")
            compare(toast.text, "первое")
            tryCompare(toast, "opacity", 1)
            verify(toast.visible)
            var first = Date.now()
            tryVerify(function() { return Date.now() - first >= 1000 }, 2000)
            var second = Date.now()
            toast.show("второе")
            compare(toast.text, "второе")
            tryCompare(toast, "visible", false, 6000)
            // Up until 2500 ms after the second call, with room for the fade.
            var shown = Date.now() - second
            verify(shown >= 2450, "hidden after " + shown + " ms")

            toast.show("снова")
            tryCompare(toast, "opacity", 1)
            toast.hide()
            tryCompare(toast, "visible", false)
        }

        function test_toastOverTheStack() {
            open()
            app.toast.show("поверх")
            tryCompare(app.toast, "opacity", 1)
            app.stack.push(pageA, {}, StackView.Immediate)
            verify(app.toast.parent === app.stack.parent)
            verify(app.toast.z > app.stack.z)
            compare(app.toast.y + app.toast.height, app.stack.height - 32)
        }

        function test_popToPageType_data() {
            return [
                { tag: "one page, from the end", pages: [], type: "A", fromEnd: true, depth: 1 },
                { tag: "topmost A", pages: [pageA, pageB, pageA, pageB], type: "A", fromEnd: true, depth: 4 },
                { tag: "lowest A", pages: [pageA, pageB, pageA, pageB], type: "A", fromEnd: false, depth: 2 },
                { tag: "default is from the end", pages: [pageA, pageB, pageA, pageB], type: "A", depth: 4 },
                { tag: "no such page", pages: [pageB, pageB], type: "A", fromEnd: true, depth: 3 }
            ]
        }

        function test_popToPageType(data) {
            open()
            for (var i = 0; i < data.pages.length; ++i)
                app.stack.push(data.pages[i], {}, StackView.Immediate)
            var type = data.type === "A" ? PageA : PageB
            if (data.fromEnd === undefined)
                app.stack.popToPageType(type)
            else
                app.stack.popToPageType(type, StackView.Immediate, data.fromEnd)
            tryCompare(app.stack, "busy", false)
            compare(app.stack.depth, data.depth)
        }

        function test_pushOverlay() {
            open()
            app.stack.push(pageA, {}, StackView.Immediate)
            compare(app.stack.pushOverlay(pageB, {}, StackView.Immediate), null)
            compare(app.stack.depth, 2)

            var below = app.stack.push(overlayPage, {}, StackView.Immediate)
            verify(!below.overlayEnabled)
            var pushed = app.stack.pushOverlay(pageB, { objectName: "overlay" }, StackView.Immediate)
            compare(app.stack.depth, 4)
            compare(pushed.objectName, "overlay")
            verify(below.overlayEnabled)
        }

        function test_createTimer() {
            open()
            var page = lockedPage.createObject(root)
            var timer = app.createTimer(page)
            compare([timer.interval, timer.repeat, timer.running], [1000, true, true])
            var still = app.createTimer(page, 50, false, false)
            compare([still.interval, still.repeat, still.running], [50, false, false])
            var spy = signalSpy.createObject(test, { target: still, signalName: "triggered" })
            still.start()
            spy.wait(2000)
            // The timers end with their page.
            page.destroy()
            tryVerify(function() { return timer.interval === undefined && still.interval === undefined })
        }

        function test_asyncRead_data() {
            return [
                { tag: "ok", ok: true, stack: hostStack() },
                { tag: "failed", ok: false, stack: hostStack(["ErrorMsg"]) }
            ]
        }

        function test_asyncRead(data) {
            open()
            RECORDER.setRegisters(20, [41])
            RECORDER.setRegisters(22, [43])
            RECORDER.hold = true
            var page = lockedPage.createObject(root)
            app.asyncReadFromDevice(page, "ignored", 0)
            verify(page.lock.visible)
            compare(page.lock.captions, ["Подождите, идет загрузка переменных из устройства"])
            verify(DATA.isSuspend)
            // The two main groups, whatever group is asked for.
            var requests = RECORDER.requests()
            compare(requests.length, 1)
            compare(requests[0].names.sort(), ["m1", "m2"])
            RECORDER.ok = data.ok
            RECORDER.finish(data.ok)
            waitStack(data.stack)
            verify(!page.lock.visible)
            verify(!DATA.isSuspend)
            if (data.ok) {
                compare(DATA.variable("m1").value, 41)
                compare(DATA.variable("other").value, 3)
                compare(app.deviceHash, DATA.calcHash())
            } else {
                var error = host.stackView.currentItem
                compare([error.title, error.msgTitle, error.msgDetail, error.previosCaption],
                        ["Внимание", "Ошибка", "Не удалось прочитать настройки из устройства", "<<< Назад"])
                compare(app.deviceHash, "")
            }
            page.destroy()
        }

        // Periodic reads go on after each end; an unplugged device gets one error page.
        function test_periodicRead_data() {
            return [
                { tag: "ok", ok: true, stack: hostStack() },
                { tag: "failing", ok: false, stack: hostStack(["ErrorMsg"]) }
            ]
        }

        function test_periodicRead(data) {
            open()
            RECORDER.ok = data.ok
            var page = lockedPage.createObject(root)
            app.asyncReadFromDevice(page, "", 20)
            tryVerify(function() { return RECORDER.requestCount >= 4 }, 5000)
            waitStack(data.stack)
            compare(page.lock.captions, [])
            // Gone with its page: no read follows the last one, over ten periods.
            page.destroy()
            tryVerify(function() { return page.lock === undefined && !RECORDER.pending() })
            var count = RECORDER.requestCount
            var watch = app.createTimer(root, 200, false, true)
            signalSpy.createObject(test, { target: watch, signalName: "triggered" }).wait(2000)
            compare(RECORDER.requestCount, count, RECORDER.log().slice(-6).join("; "))
            watch.destroy()
        }

        function test_asyncWrite_data() {
            return [
                { tag: "every variable", group: "", names: ["m1", "m2", "other"], ok: true },
                { tag: "one group", group: "Main2", names: ["m2"], ok: true },
                { tag: "failed", group: "", names: ["m1", "m2", "other"], ok: false }
            ]
        }

        function test_asyncWrite(data) {
            open()
            RECORDER.hold = true
            var page = lockedPage.createObject(root)
            DATA.variable("m2").value = 12
            app.asyncWriteToDevice(page, data.group)
            verify(page.lock.visible)
            compare(page.lock.captions, ["Подождите, идет запись переменных в устройства"])
            verify(DATA.isSuspend)
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].names.sort(), data.names)
            RECORDER.ok = data.ok
            RECORDER.finish(data.ok)
            waitStack(data.ok ? hostStack() : hostStack(["ErrorMsg"]))
            verify(!page.lock.visible)
            verify(!DATA.isSuspend)
            if (data.ok) {
                compare(RECORDER.registers(21, 1), [12])
                compare(app.deviceHash, DATA.calcHash())
            }
            else {
                compare(host.stackView.currentItem.msgDetail, "Не удалось записать переменные в устройство")
            }
            page.destroy()
        }

        // A description's script gave a value its variable could not hold: the host's write
        // would carry the old value. Refused with the reason, and nothing goes out.
        function test_asyncWriteOfARefusedValue_data() {
            return [
                { tag: "every variable", group: "" },
                { tag: "its group", group: "Main2" },
                { tag: "another group", group: "Main1", written: ["m1"] }
            ]
        }

        function test_asyncWriteOfARefusedValue(data) {
            open()
            var page = lockedPage.createObject(root)
            DATA.variable("m2").value = 70000
            RECORDER.hold = true
            app.asyncWriteToDevice(page, data.group)
            if (data.written) {
                compare(RECORDER.writes().length, 1)
                compare(RECORDER.writes()[0].names, data.written)
                RECORDER.finish(true)
                waitStack(hostStack())
            } else {
                waitStack(hostStack(["ErrorMsg"]))
                compare(host.stackView.currentItem.msgDetail, "Не удалось записать переменные в устройство\n"
                        + "m2: 70000 не помещается в тип ushort: допустимо от 0 до 65535")
                compare(RECORDER.requestCount, 0)
            }
            verify(!page.lock.visible)
            verify(!DATA.isSuspend)
            page.destroy()
        }

        // An empty configuration screen has no links at all: every operation fails at
        // once instead of waiting for an end that never comes.
        function test_noVariables_data() {
            return [
                { tag: "read", op: "read", detail: "Не удалось прочитать настройки из устройства" },
                { tag: "write", op: "write", detail: "Не удалось записать переменные в устройство" },
                { tag: "save", op: "save", detail: "Ошибка чтения/сохранения файла конфигурации" },
                { tag: "load", op: "load", detail: "Ошибка чтения/сохранения файла конфигурации" }
            ]
        }

        function test_noVariables(data) {
            open({ "configFile": description([]) })
            compare(DATA.varList.length, 0)
            var page = lockedPage.createObject(root)
            if (data.op === "read")
                app.asyncReadFromDevice(page, "", 0)
            else if (data.op === "write")
                app.asyncWriteToDevice(page, "")
            else if (data.op === "save")
                app.writeToFile()
            else
                app.readFromFile()
            waitStack(hostStack(["ErrorMsg"]))
            compare(host.stackView.currentItem.msgDetail, data.detail)
            verify(!page.lock.visible)
            verify(!DATA.isSuspend)
            page.destroy()
        }

        function test_fileRoundTrip() {
            open()
            var file = TOOLS.tempPath("values.cfg")
            verify(TOOLS.removeFile(file))
            TOOLS.fileAnswer = file
            DATA.variable("m1").value = 31
            app.toolbarButtons[0].action()
            waitStack(hostStack())
            verify(!DATA.isSuspend)
            verify(TOOLS.readFile(file).length > 0)

            DATA.variable("m1").value = 2
            app.toolbarButtons[1].action()
            waitStack(hostStack())
            compare(DATA.variable("m1").value, 31)
            verify(!DATA.isSuspend)
            compare(RECORDER.requestCount, 0)
        }

        // A cancelled dialog leaves quietly; a file that cannot be read or saved says why.
        function test_fileFailure_data() {
            return [
                { tag: "save cancelled", save: true, answer: "" },
                { tag: "load cancelled", save: false, answer: "" },
                { tag: "load of no such file", save: false, answer: "/nonexistent/values.cfg",
                  reason: "Не удалось прочитать файл /nonexistent/values.cfg: " },
                { tag: "save into no such folder", save: true, answer: "/nonexistent/values.cfg",
                  reason: "Не удалось сохранить файл /nonexistent/values.cfg: " },
                { tag: "load of a damaged file", save: false, answer: "damaged.cfg", content: "not a configuration",
                  reason: "Не удалось разобрать файл " }
            ]
        }

        function test_fileFailure(data) {
            open()
            var answer = data.answer
            if (data.content !== undefined) {
                answer = TOOLS.tempPath(data.answer)
                verify(TOOLS.writeFile(answer, data.content))
            }
            TOOLS.fileAnswer = answer
            DATA.variable("m1").value = 17
            if (data.save)
                app.writeToFile()
            else
                app.readFromFile()
            if (data.reason === undefined) {
                waitStack(hostStack())
            } else {
                waitStack(hostStack(["ErrorMsg"]))
                var error = host.stackView.currentItem
                compare([error.title, error.msgTitle, error.previosCaption], ["Внимание", "Ошибка", "<<< Назад"])
                var lines = error.msgDetail.split("\n")
                compare(lines[0], "Ошибка чтения/сохранения файла конфигурации")
                verify(lines.length === 2 && lines[1].indexOf(data.reason) === 0, error.msgDetail)
            }
            compare(DATA.variable("m1").value, 17)
            verify(!DATA.isSuspend)
        }

        function screenElements() {
            var column = findChild(app.stack.currentItem, "elementColumn")
            var list = []
            for (var i = 0; i < column.children.length; ++i) {
                if (column.children[i].subtype !== undefined)
                    list.push(column.children[i])
            }
            return list
        }

        function screenElement(key, value) {
            var list = screenElements()
            for (var i = 0; i < list.length; ++i) {
                if (list[i][key] === value || (list[i].properties && list[i].properties[key] === value))
                    return list[i]
            }
            return null
        }

        // A description's screen reaches DATA, the device, the host and the script API, and
        // finds the program's other services null by the names it would use them by: no file
        // is written, no key read, no load started by accident; no local address is handed to
        // the desktop, no local picture shown. (This keeps mistakes out, not a hostile author.)
        function test_hostileDescription() {
            var scratch = TOOLS.tempPath("stolen.txt")
            verify(TOOLS.removeFile(scratch))
            var picture = TOOLS.tempPath("local.svg")
            verify(TOOLS.writeFile(picture, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                                   + "<rect width='40' height='40' fill='blue'/></svg>"))
            var text = TOOLS.readFile(duiFixtures + "/hostilescripts.json")
            verify(text.length > 0)
            text = text.split("@SCRATCH@").join(scratch).split("@PICTURE@").join(picture)
            URLS.clear()
            ignoreWarning(/^Address not handed to the desktop: file:\/\/\/etc\/passwd$/)
            var opened = open({ "configFile": text })
            compare(DEVICE.hmiTrigger("expressions/open").result, false)
            compare(DEVICE.hmiTrigger("expressions/services").result, "undefined undefined")

            var probe = screenElement("tag", "probe")
            verify(probe)
            tryCompare(findChild(probe, "runner"), "running", false)
            var result = probe.result
            compare(result.length, 12)
            compare(result[0], "object object object object object object true")
            for (var i = 1; i <= 4; ++i)
                verify(result[i] instanceof TypeError, i + ": " + result[i])
            compare(result.slice(5, 8), [false, false, false])
            compare(result[8], false)
            compare(result[9], false)
            compare(result[10], true)
            compare(result[11], "1 true function function")
            verify(!TOOLS.readFile(scratch).length)
            compare(URLS.urls, ["https://example.org/help"])

            // A bare path is a name among the program's resources, where there is no such file.
            var shown = { "local": "", "plainpath": "qrc:" + picture,
                          "builtin": "qrc:/vcontrol/resources/SVG/icon__close_shape.svg",
                          "web": "http://127.0.0.1:9/picture.png" }
            for (var name in shown) {
                var image = screenElement("editorName", name)
                verify(image, name)
                compare(findChild(image, "stillPicture").source, shown[name], name)
            }
            var resource = screenElement("editorName", "resource")
            verify(String(findChild(resource, "stillPicture").source).indexOf("data:image/svg+xml") === 0)
            tryCompare(findChild(resource, "stillPicture"), "status", Image.Ready)
            tryCompare(findChild(screenElement("editorName", "builtin"), "stillPicture"), "status", Image.Ready)
            compare(findChild(screenElement("editorName", "local"), "stillPicture").status, Image.Null)
            tryCompare(findChild(screenElement("editorName", "plainpath"), "stillPicture"), "status", Image.Error)
        }

        // A screen with a task of these steps, started by the test, and a picture from this address.
        function misbehaving(steps, picture) {
            var content = []
            if (steps.length)
                content.push({ "type": "control", "subtype": "task",
                               "properties": { "tag": "probe", "faultTolerance": true, "then": steps } })
            if (picture)
                content.push({ "type": "control", "subtype": "image",
                               "properties": { "editorName": "picture", "source": picture } })
            return JSON.stringify({
                "version": 3,
                "hmi": { "-2": {
                    "data": [variable("m1", "Main1", 20, 1)],
                    "ui": { "initial": "main", "screens": { "main": { "caption": "Скрипты", "content": content } } }
                } }
            })
        }

        // A request of the page's engine whose end the step's result tells.
        function requestStep(path) {
            return "() => { const outcome = { 'end': '' }; const request = new XMLHttpRequest(); "
                    + "request.onreadystatechange = function() { if (request.readyState === 4) "
                    + "outcome.end = request.status + ' ' + request.responseText.length }; "
                    + "request.open('GET', '@PEER@" + path + "'); request.send(); return outcome }"
        }

        function test_misbehaving_data() {
            const spin = "function() { while (true) {} }"
            const busy = /^Script stopped: one run kept the program busy for 300 ms: /
            // Each step piles up 512 MiB of text, or an array of 800 MB, far beyond the memory
            // bound, unless it is stopped.
            const text = "() => { const all = []; while (all.length < 256) all.push('x'.repeat(1 << 20)); return all.length }"
            const array = "() => { const all = []; while (all.length < 1e8) all.push(all.length); return all.length }"
            // 1 GiB of typed arrays, 32 MiB each.
            const typed = "() => { const all = []; while (all.length < 32) all.push(new Uint8Array(32 << 20)); return all.length }"
            const grown = /^Script stopped: the program's memory grew by more than 64 MiB: DUITask probe step [0-3]$/
            const peer = "http:\\/\\/127\\.0\\.0\\.1:\\d+"
            const stoppedLoad = function(why, where) {
                return new RegExp("^Page load stopped: " + why + ": " + where)
            }
            return [
                { tag: "timer", limit: 300, stopped: busy,
                  steps: ["(device, group, page) => { API.dui.createTimer(page, 10, false).triggered.connect("
                          + spin + "); return 'armed' }"] },
                { tag: "Qt.callLater", limit: 300, stopped: busy,
                  steps: ["() => { Qt.callLater(" + spin + "); return 'armed' }"] },
                { tag: "promise reaction", limit: 300, stopped: busy,
                  steps: ["() => { Promise.resolve().then(" + spin + "); return 'armed' }"] },
                { tag: "request callback", limit: 300, stopped: busy,
                  steps: ["(device) => { device.requestBlink(null, " + spin + "); return 'armed' }"] },
                { tag: "text of task steps", memoryLimit: 64, peak: 200, steps: [text, text, text, text], each: grown },
                // Pushing numbers grows slowly: the time bound is set aside so that memory is what stops it.
                { tag: "arrays of task steps", memoryLimit: 64, limit: 20000, peak: 400, steps: [array, array, array, array], each: grown },
                { tag: "typed arrays of task steps", memoryLimit: 64, limit: 20000, peak: 400, steps: [typed, typed, typed, typed], each: grown },
                { tag: "synchronous request", result: "4 0",
                  refused: new RegExp("^Synchronous request refused: " + peer + "\\/hold$"),
                  steps: ["() => { const request = new XMLHttpRequest(); request.open('GET', '@PEER@/hold', false); "
                          + "request.send(); return request.readyState + ' ' + request.status }"] },
                { tag: "endless request", end: "0 0", peak: 200, steps: [requestStep("/flood")],
                  stoppedLoad: stoppedLoad("The body is longer than 16 MiB", peer + "\\/flood$") },
                { tag: "request that trickles for ever", end: "0 0", loadTime: 1000, steps: [requestStep("/trickle/20")],
                  stoppedLoad: stoppedLoad("The load took longer than 1 s", peer + "\\/trickle\\/20$") },
                { tag: "endless picture", picture: "@PEER@/flood", peak: 200,
                  shown: /QQuickImage: The body is longer than 16 MiB$/,
                  stoppedLoad: stoppedLoad("The body is longer than 16 MiB", peer + "\\/flood$") },
                { tag: "svgz from the web", picture: "@PEER@/svgz/256", peak: 200,
                  shown: /QQuickImage: The body unpacks to more than 16 MiB$/,
                  stoppedLoad: stoppedLoad("The body unpacks to more than 16 MiB", peer + "\\/svgz\\/256$") },
                { tag: "svgz in a data address", picture: "data:image/svg+xml;base64,@SVGZ@", peak: 200,
                  shown: /QQuickImage: The body unpacks to more than 16 MiB$/,
                  stoppedLoad: stoppedLoad("The body unpacks to more than 16 MiB", "data:image\\/svg\\+xml;base64,H4sI") }
            ]
        }

        // A description that misbehaves, whatever its author meant: its script is stopped, its
        // loads end, the program's memory stays within a few hundred MiB, and the window goes
        // on as before.
        function test_misbehaving(data) {
            if (!HTTPPEER.base)
                verify(HTTPPEER.start("127.0.0.1"))
            const stops = GUARD.stops()
            const fill = function(text) {
                text = text.split("@PEER@").join(HTTPPEER.base)
                return text.indexOf("@SVGZ@") < 0 ? text : text.split("@SVGZ@").join(GUARD.svgzBase64(256))
            }
            const steps = (data.steps || []).map(fill)
            const picture = data.picture ? fill(data.picture) : ""
            // A picture loads as soon as the screen is made.
            if (picture)
                GUARD.resetPeak()
            if (data.stopped)
                ignoreWarning(data.stopped)
            if (data.refused)
                ignoreWarning(data.refused)
            if (data.stoppedLoad)
                ignoreWarning(data.stoppedLoad)
            if (data.shown)
                ignoreWarning(data.shown)
            for (var i = 0; data.each && i < steps.length; ++i)
                ignoreWarning(data.each)
            try {
                open({ "configFile": misbehaving(steps, picture) })
                // The host page is open: the script and the loads from here on are the description's.
                if (data.limit)
                    GUARD.limit = data.limit
                if (data.memoryLimit)
                    GUARD.memoryLimit = data.memoryLimit
                if (data.loadTime)
                    GUARD.loadTimeLimit = data.loadTime
                if (!picture)
                    GUARD.resetPeak()
                const probe = screenElement("tag", "probe")
                const image = picture ? findChild(screenElement("editorName", "picture"), "stillPicture") : null
                // Fails at once when the memory runs away, instead of waiting for its end.
                const ended = function(done) {
                    return function() { return GUARD.peakGrowth() > (data.peak || 400) || done() }
                }
                if (probe) {
                    probe.run()
                    tryVerify(ended(function() { return !findChild(probe, "runner").running }), 20000)
                }
                if (data.stopped)
                    tryVerify(ended(function() { return GUARD.stops() > stops }), 20000, "the script is stopped")
                if (data.end)
                    tryVerify(ended(function() { return probe.result[0].end !== "" }), 20000, "the request ends")
                if (image)
                    tryVerify(ended(function() { return image.status === Image.Error }), 20000, "the picture is refused")
                verify(GUARD.peakGrowth() <= (data.peak || 400), GUARD.peakGrowth() + " MiB more")
                const ticks = ticker.count
                tryVerify(function() { return ticker.count >= ticks + 5 }, 5000, "the window goes on")

                if (data.stopped)
                    compare(probe.result, ["armed"])
                if (data.result !== undefined)
                    compare(probe.result, [data.result])
                if (data.end !== undefined)
                    compare(probe.result[0].end, data.end)
                if (data.each) {
                    compare(probe.result.length, 4)
                    for (var step of probe.result)
                        verify(step instanceof Error
                               && /^Script stopped: the program's memory grew by more than 64 MiB$/.test(step.message), step)
                }
                // Script runs as before: the engine is not left interrupted.
                var later = false
                Qt.callLater(function() { later = true })
                tryVerify(function() { return later })
            } finally {
                GUARD.limit = -1
                GUARD.memoryLimit = -1
                GUARD.loadTimeLimit = -1
            }
        }

        // Its texts have no English of their own.
        function test_russianInEnglish() {
            TOOLS.setLanguage("en")
            open()
            compare(app.title, "Конфигурирование")
            compare(app.forwardCaption, "Закрыть")
            compare(app.group.name, "Навигация")
            TOOLS.setLanguage("ru")
        }

        // The screen page uses the lock overlay of its own for the host's reads.
        function test_screenPageLock() {
            open()
            RECORDER.hold = true
            var screen = app.stack.currentItem
            app.asyncReadFromDevice(screen, "", 0)
            verify(screen.lock.visible)
            RECORDER.finish(true)
            tryCompare(screen.lock, "visible", false)
        }
    }

    // Where the bytes matter: the real Modbus transport on a pty to the simulated device.
    TestCase {
        id: wire
        name: "ConstructorWire"
        when: windowShown

        property var host
        property var sizeBefore: null

        Component { id: wireHost; DeviceHost {} }

        function initTestCase() {
            verify(LINK.start())
        }

        function cleanupTestCase() {
            LINK.useRecorder()
        }

        function init() {
            LINK.useModbus()
            LINK.clear()
            verify(LINK.setUnits([1]))
            host = createTemporaryObject(wireHost, root)
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        function cleanup() {
            TOOLS.captureLog(false)
            TOOLS.setLanguage("ru")
            // The window's settings outlive it: the next window opens at the size before.
            if (sizeBefore && host && host.window) {
                host.window.width = sizeBefore[0]
                host.window.height = sizeBefore[1]
            }
            sizeBefore = null
            DATA.clear()
            DATA.resume()
        }

        // The host over a screen of `content` (and `footer`) and the variables `data`, all in
        // group Main1, read once as it opens from the registers `values` give, at 800 x 600.
        function hostScreen(data, content, footer, values) {
            host = createTemporaryObject(wireHost, root, { "width": 800, "height": 600 })
            DEVICE.dataSource = DATA
            var app = host.openEntry("qrc:/Constructor.qml", {
                "configFile": JSON.stringify({ "version": 3, "hmi": { "-2": {
                    "data": data,
                    "ui": { "initial": "config", "screens": { "config": { "caption": "Настройки",
                        "content": content, "footer": footer || [] } } } } } }),
                "device": DEVICE, "showPreloads": false, "isConstructor": false, "start": "screen",
                "entropy": 16,
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                "protocol": "RS485" } })
            // The window's first size, whatever an earlier window left in the settings.
            sizeBefore = [host.window.width, host.window.height]
            host.window.width = 800
            host.window.height = 600
            tryVerify(function() { return app.stack.currentItem && app.stack.currentItem.isDuiPage === true })
            tryVerify(function() { return !host.stackView.busy && !app.stack.busy })
            for (var register in values)
                verify(LINK.setHolding(Number(register), values[register]))
            var screen = app.stack.currentItem
            app.asyncReadFromDevice(screen, "", 0)
            tryCompare(screen.lock, "visible", false, 5000)
            LINK.clear()
            return app
        }

        function register(name, type, address) {
            return { "name": name, "group": "Main1", "type": type, "source": { "modbus": { "register": address } } }
        }

        // The write requests the device got: function 06 or 16, without their check sums.
        function writes() {
            return LINK.requests().filter(function(r) { return r.substr(2, 2) === "06" || r.substr(2, 2) === "10" })
                    .map(function(r) { return r.substr(0, r.length - 4) })
        }

        // The field's editor, opened by a click; `text` typed over what it shows, by key.
        function typeInto(app, caption, text) {
            mouseClick(field(app, caption))
            tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
            tryCompare(app.stack, "busy", false)
            var editor = app.stack.currentItem
            var input = findChild(editor, "newValueField")
            tryVerify(function() { return input.activeFocus })
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            compare(input.text, text)
            mouseClick(findChild(editor, "newValueAccept"))
            return editor
        }

        // A number typed with the user's decimal separator, or a point, reaches the device as
        // that number: one write, of the stored form.
        function test_numberEntry_data() {
            return [
                { tag: "Russian, comma", lang: "ru", text: "25,5", written: "01060016 00ff" },
                { tag: "Russian, point", lang: "ru", text: "25.5", written: "01060016 00ff" },
                { tag: "Russian, comma before three digits", lang: "ru", text: "2,125", written: "01060016 0015" },
                { tag: "English, point", lang: "en", text: "25.5", written: "01060016 00ff" },
                { tag: "English, comma", lang: "en", text: "25,5", written: "01060016 00ff" },
                { tag: "English, negative", lang: "en", text: "-1.5", caption: "Смещение", written: "01060017 fff1" }
            ]
        }

        function test_numberEntry(data) {
            TOOLS.setLanguage(data.lang)
            var app = hostScreen([register("m3", "ushort", 22), register("m4", "short", 23)], [
                { "type": "control", "subtype": "field", "properties": { "caption": "Температура", "variable": "m3",
                  "format": "decimal", "decimals": 1, "precision": 1 } },
                { "type": "control", "subtype": "field", "properties": { "caption": "Смещение", "variable": "m4",
                  "format": "decimal", "decimals": 1, "precision": 1 } }
            ], [], { 22: [215, 0] })
            tryCompare(field(app, "Температура"), "displayValue", "21.5")
            typeInto(app, data.caption || "Температура", data.text)
            tryCompare(app.stack, "depth", 1)
            tryVerify(function() { return writes().length > 0 }, 5000)
            wait(100)
            compare(writes(), [data.written.replace(" ", "")])
        }

        // "Уставка", a ushort with no limits: what cannot be read, and what the variable cannot
        // hold, keep the editor open with the reason under the field; nothing reaches the device.
        function test_setpointRefuses_data() {
            return [
                { tag: "1e9", text: "1e9", reason: "Допустимо от 0 до 65535" },
                { tag: "70000", text: "70000", reason: "Допустимо от 0 до 65535" },
                { tag: "a minus", text: "-", reason: "Это не число" },
                { tag: "empty", text: "", reason: "Введите число" },
                { tag: "hexadecimal", text: "0x10", reason: "Это не число" },
                { tag: "English, 70000", text: "70000", lang: "en",
                  reason: "Allowed: from 0 to 65535" }
            ]
        }

        function test_setpointRefuses(data) {
            if (data.lang)
                TOOLS.setLanguage(data.lang)
            var app = setpointScreen()
            var editor = typeInto(app, "Уставка", data.text)
            var reason = findChild(editor, "refusal")
            tryCompare(reason, "visible", true)
            compare(reason.text, data.reason)
            wait(300)
            compare(app.stack.currentItem, editor)
            compare(writes(), [])
            compare(DATA.variable("m1").value, 42)
            compare(DEVICE.hmiWritesInFlight, 0)
            mouseClick(findChild(editor, "cancel"))
            tryCompare(app.stack, "depth", 1)
            compare(LINK.holding(20, 1), [42])
        }

        // One slot of a weekly schedule with its settings, and the footer; the slot holds a
        // mask of 7, Mon-Fri, 06:30, used and active, and settings off their reset values.
        function scheduleScreen() {
            var data = [register("m1", "ushort", 100)]
            var names = ["d1", "h1", "n1", "s1", "w1", "f1", "t1"]
            for (var i = 0; i < names.length; ++i)
                data.push(register(names[i], "uchar", 101 + i))
            var slot = { "type": "control", "subtype": "schedulerItemV2", "properties": {
                "days": "d1", "hh": "h1", "mm": "n1", "status": "s1", "active": "m1", "variables": [
                    { "type": "control", "subtype": "field", "properties": { "caption": "Работа", "variable": "w1",
                      "format": "map", "map": [{ "caption": "Выкл", "value": 0 }, { "caption": "Вкл", "value": 1 }],
                      "activeMask": 1, "resetValue": 0 } },
                    { "type": "control", "subtype": "field", "properties": { "caption": "Скорость", "variable": "f1",
                      "format": "int", "min": 0, "max": 5, "activeMask": 2, "resetValue": 0 } },
                    { "type": "control", "subtype": "field", "properties": { "caption": "Уставка", "variable": "t1",
                      "format": "int", "min": 15, "max": 30, "activeMask": 4, "resetValue": 20 } }
                ] } }
            var app = hostScreen(data, [slot], [{ "type": "control", "subtype": "schedulerFooterV2", "properties": {} }],
                                 { 100: [7, 31, 6, 30, 3, 1, 2, 25] })
            tryCompare(DATA.variable("h1"), "value", 6)
            return app
        }

        function openSlotEditor(app) {
            var column = findChild(app.stack.currentItem, "elementColumn")
            var loader = null
            for (var i = 0; column && i < column.children.length && !loader; ++i) {
                var element = column.children[i]
                if (element.item && element.item.isSchedulerItem === true)
                    loader = element
            }
            verify(loader)
            // The card shows once its status has come, fading in where the column places it.
            tryVerify(function() { return loader.item.visible && loader.opacity === 1 && loader.height > 40 }, 5000)
            tryVerify(function() { return !column.parent || !app.stack.busy })
            waitForRendering(loader)
            mouseClick(findChild(loader.item, "card"), 200, 20)
            tryVerify(function() { return app.stack.currentItem.objectName === "DUISchedulerItemEdit" })
            tryCompare(app.stack, "busy", false)
            return app.stack.currentItem
        }

        function settingField(editor, caption) {
            var found = null
            var walk = function(item) {
                for (var i = 0; !found && i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child.properties && child.properties.caption === caption && child.setValue !== undefined)
                        found = child
                    else
                        walk(child)
                }
            }
            walk(editor.contentItem)
            return found
        }

        // At the window's first size every control of the editor is reached by the wheel, in
        // the order the slot gives them, wholly within the window, and works there.
        function test_slotEditorAt800x600() {
            var app = scheduleScreen()
            compare([host.window.width, host.window.height], [800, 600])
            var editor = openSlotEditor(app)
            var scroll = findChild(editor, "editorScroll")
            verify(scroll)
            verify(scroll.contentHeight > scroll.height, "the editor fits without scrolling")
            var controls = [findChild(editor, "hourTumbler"), findChild(editor, "minuteTumbler"),
                            findChild(editor, "weekdaysField"), findChild(editor, "activitySwitch"),
                            settingField(editor, "Работа"), settingField(editor, "Скорость"),
                            settingField(editor, "Уставка")]
            var last = -1
            for (var i = 0; i < controls.length; ++i) {
                var control = controls[i]
                verify(control, "control " + i)
                var top = control.mapToItem(scroll.contentItem, 0, 0).y
                // The minutes stand beside the hours; the rest below one another.
                verify(i === 1 ? top === last : top > last, "control " + i + " keeps its place in the order")
                last = top
                // The wheel where no control takes it: the panel's margin.
                for (var turns = 0; turns < 20 && control.mapToItem(scroll, 0, control.height).y > scroll.height; ++turns)
                    mouseWheel(scroll, 6, scroll.height / 2, 0, -120)
                tryCompare(scroll, "moving", false)
                var inView = control.mapToItem(scroll, 0, 0)
                verify(inView.y >= 0 && inView.y + control.height <= scroll.height + 0.5,
                       "control " + i + " within the view at " + inView.y)
                var inWindow = control.mapToItem(null, 0, 0)
                verify(inWindow.y + control.height <= host.window.height, "control " + i + " within the window")
            }
            // The last one works where it stands: its editor opens.
            mouseClick(controls[controls.length - 1])
            tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
            tryCompare(app.stack, "busy", false)
            mouseClick(findChild(app.stack.currentItem, "cancel"))
            tryVerify(function() { return app.stack.currentItem === editor })
            // And back up by dragging, to the hours: a drag moves the content by less than the
            // view's height, and the wheel may have gone further than one drag on a loaded machine.
            tryCompare(app.stack, "busy", false)
            for (var drags = 0; drags < 5 && scroll.contentY > 0; ++drags) {
                mouseDrag(scroll, 6, 40, 0, scroll.height - 60)
                tryCompare(scroll, "moving", false)
            }
            tryCompare(scroll, "contentY", 0)
        }

        // The hour turned from 06 to 08, then "Закрыть", Back or the window's close: the slot
        // is written as Back writes it, and the device holds 08:30. The window stays until
        // that write has ended, and then closes.
        function test_slotChangedThenClosed_data() {
            return [{ tag: "Закрыть", leave: "close" }, { tag: "Back", leave: "back" },
                    { tag: "window closed", leave: "window" }]
        }

        function test_slotChangedThenClosed(data) {
            var app = scheduleScreen()
            var editor = openSlotEditor(app)
            var hours = findChild(editor, "hourTumbler")
            compare(hours.currentIndex, 6)
            var row = hours.height / hours.visibleItemCount
            var x = hours.width / 2
            var y = hours.height / 2 + row
            mousePress(hours, x, y)
            for (var step = 0; step < 10; ++step) {
                y -= row / 5
                mouseMove(hours, x, y, 10)
            }
            mouseMove(hours, x, y, 200)
            mouseRelease(hours, x, y, Qt.LeftButton, Qt.NoModifier, 200)
            tryCompare(hours, "moving", false)
            compare(hours.currentIndex, 8)
            compare(writes(), [])
            if (data.leave === "close") {
                verify(host.forward())
                tryVerify(function() { return host.stackNames().join() === "Home,ConfigDevSearch,LoadProject" },
                          5000, host.stackNames().join())
            } else if (data.leave === "window") {
                verify(!host.closeWindow())
                tryCompare(host.dialog("blockCloseDlg"), "opened", true)
                host.dialog("blockCloseDlg").close()
            } else {
                mouseClick(editor.header.leftButton)
                tryCompare(app.stack, "depth", 1)
            }
            tryVerify(function() { return LINK.holding(102, 2).join() === "8,30" }, 5000, LINK.holding(100, 8).join())
            compare(LINK.holding(100, 8), [7, 31, 8, 30, 3, 1, 2, 25])
            if (data.leave === "window") {
                tryCompare(DEVICE, "hmiWritesInFlight", 0, 5000)
                verify(host.closeWindow())
            }
        }

        // A screen with one value of the device, "Уставка", read once when the host opens.
        // The screen's save refused, or left unanswered, on the way: nothing after that
        // request is sent, and the error says which coils and registers the device took,
        // which not, and which it may have taken.
        function test_saveStopsOnTheWay_data() {
            var unconfirmed = "Не подтверждены (могли быть приняты): "
            return [
                { tag: "refused at the first", kind: "exception", at: "050001", sent: ["050001"],
                  detail: "Не записаны: катушка 1, регистры 2000–2025." },
                { tag: "refused at the middle", kind: "exception", at: "1007d0", sent: ["050001", "1007d0"],
                  detail: "Записаны: катушка 1.\nНе записаны: регистры 2000–2025." },
                { tag: "refused at the last", kind: "exception", at: "1007e0", sent: ["050001", "1007d0", "1007e0"],
                  detail: "Записаны: катушка 1, регистры 2000–2015.\nНе записаны: регистры 2016–2025." },
                { tag: "unanswered at the first", kind: "silence", at: "050001", sent: ["050001"],
                  detail: unconfirmed + "катушка 1.\nНе записаны: регистры 2000–2025." },
                { tag: "unanswered at the middle", kind: "silence", at: "1007d0", sent: ["050001", "1007d0"],
                  detail: "Записаны: катушка 1.\n" + unconfirmed + "регистры 2000–2015.\nНе записаны: регистры 2016–2025." },
                { tag: "unanswered at the last", kind: "silence", at: "1007e0", sent: ["050001", "1007d0", "1007e0"],
                  detail: "Записаны: катушка 1, регистры 2000–2015.\n" + unconfirmed + "регистры 2016–2025." }
            ]
        }

        function test_saveStopsOnTheWay(data) {
            var variables = [register("k", "bool", 1)]
            for (var i = 0; i < 26; ++i)
                variables.push(register("r" + i, "ushort", 2000 + i))
            var app = hostScreen(variables, [
                { "type": "control", "subtype": "field", "properties": { "caption": "Уставка", "variable": "r0" } }
            ])
            verify(LINK.fault({ "kind": data.kind, "code": 4, "prefix": data.at }))
            var screen = app.stack.currentItem
            app.asyncWriteToDevice(screen, "")
            tryVerify(function() { return String(host.stackView.currentItem).indexOf("ErrorMsg") === 0 }, 10000)
            compare(host.stackView.currentItem.msgDetail, "Не удалось записать переменные в устройство\n" + data.detail)
            var sent = LINK.requests().map(function(r) { return r.substr(2, 6) })
                                      .filter(function(head) { return head.substr(0, 2) === "05" || head.substr(0, 2) === "10" })
            compare(sent, data.sent)
            tryCompare(screen.lock, "visible", false)
        }

        function setpointScreen() {
            DEVICE.dataSource = DATA
            var app = host.openEntry("qrc:/Constructor.qml", {
                "configFile": JSON.stringify({ "version": 3, "hmi": { "-2": {
                    "data": [ { "name": "m1", "group": "Main1", "type": "ushort", "value": 0,
                                "source": { "modbus": { "register": 20 } } },
                              { "name": "m2", "group": "Main1", "type": "ushort", "value": 0,
                                "source": { "modbus": { "register": 21 } } } ],
                    "ui": { "initial": "config", "screens": { "config": { "caption": "Настройки", "content": [
                        { "type": "control", "subtype": "field",
                          "properties": { "caption": "Уставка", "variable": "m1", "format": "int" } },
                        { "type": "control", "subtype": "check",
                          "properties": { "caption": "Насос", "variable": "m2", "bit": 1 } }
                    ] } } } } } }),
                "device": DEVICE, "showPreloads": false, "isConstructor": false, "start": "screen",
                "entropy": 16,
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                "protocol": "RS485" } })
            tryVerify(function() { return field(app, "Уставка") !== null })
            // Clicks go where the page stands once it has arrived.
            tryVerify(function() { return !host.stackView.busy })
            verify(LINK.setHolding(20, [42, 0x05]))
            var screen = app.stack.currentItem
            app.asyncReadFromDevice(screen, "", 0)
            tryCompare(screen.lock, "visible", false, 5000)
            tryCompare(field(app, "Уставка"), "displayValue", "42", 5000)
            LINK.clear()
            return app
        }

        // As the user sets a value: the field's editor, the digits, "Установить".
        function setValue(app, text) {
            var element = field(app, "Уставка")
            mouseClick(element)
            tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
            tryCompare(app.stack, "busy", false)
            var editor = app.stack.currentItem
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            compare(findChild(editor, "newValueField").text, text)
            mouseClick(findChild(editor, "newValueAccept"))
            tryCompare(app.stack, "depth", 1)
        }

        // A value the device takes without a word: the screen says the device did not confirm
        // it, and the field shows what the device holds, read back.
        function test_unansweredWrite() {
            var app = setpointScreen()
            verify(LINK.fault({ "kind": "silence", "function": 6 }))
            setValue(app, "66")
            tryCompare(app.toast, "text", "Устройство не подтвердило запись значения «Уставка»: Request timeout.", 5000)
            tryCompare(app.toast, "visible", true)
            compare(LINK.holding(20, 1), [66])
            tryCompare(field(app, "Уставка"), "displayValue", "66", 5000)
            tryCompare(DATA.variable("m1"), "valid", true, 5000)
            verify(!host.dialog("toast").opened)
        }

        // A value the device refuses: the screen says so, and the field shows what the
        // device holds, not what was set. The main window adds nothing.
        function test_refusedWrite() {
            var app = setpointScreen()
            verify(LINK.fault({ "kind": "exception", "code": 3, "function": 6 }))
            setValue(app, "60")
            tryCompare(app.toast, "text", "Значение «Уставка» не записано в устройство: Modbus Exception Response.3", 5000)
            tryCompare(app.toast, "visible", true)
            tryCompare(field(app, "Уставка"), "displayValue", "42", 5000)
            compare(DATA.variable("m1").value, 42)
            compare(LINK.holding(20, 1), [42])
            verify(!host.dialog("toast").opened)
        }

        // A switch the device refuses to turn: it shows the bit as the device holds it.
        function test_refusedSwitch() {
            var app = setpointScreen()
            var toggle = findChild(field(app, "Насос"), "switch")
            tryCompare(toggle, "enabled", true)
            verify(!toggle.checked)
            verify(LINK.fault({ "kind": "exception", "code": 3, "function": 6 }))
            mouseClick(toggle, toggle.width - 20, toggle.height / 2)
            tryCompare(app.toast, "visible", true, 5000)
            tryCompare(toggle, "checked", false, 5000)
            tryCompare(toggle, "enabled", true, 5000)
            compare(DATA.variable("m2").value, 0x05)
            compare(LINK.holding(21, 1), [0x05])
            // Turned again, with the device willing: the other bits as the device holds them.
            mouseClick(toggle, toggle.width - 20, toggle.height / 2)
            tryVerify(function() { return LINK.holding(21, 1)[0] === 0x07 }, 5000)
            verify(toggle.checked)
        }

        // With the device out of reach a write fails: the field shows the value last read,
        // and, once the device answers again, what it holds by then. Nothing was heard: the
        // screen says the device did not confirm the value, not that it was not written.
        function test_writeWithTheLinkGone() {
            var app = setpointScreen()
            verify(LINK.setUnits([]))
            setValue(app, "55")
            tryCompare(app.toast, "visible", true, 5000)
            compare(app.toast.text, "Устройство не подтвердило запись значения «Уставка»: Request timeout.")
            tryCompare(field(app, "Уставка"), "displayValue", "42", 5000)
            // Set at the device meanwhile.
            verify(LINK.setHolding(20, [47]))
            verify(LINK.setUnits([1]))
            tryCompare(field(app, "Уставка"), "displayValue", "47", 5000)
            compare(DATA.variable("m1").value, 47)
        }

        // "Установить" and at once "Закрыть", or the settings: the write goes on to its end.
        // One the device refuses is told in the main window, on the page the user is on, and
        // logged; a closed host's data source is emptied once the write has ended.
        function test_writeEndsElsewhere_data() {
            var refusal = { "kind": "exception", "code": 3, "function": 6, "delay_ms": 600 }
            var delay = { "kind": "delay", "function": 6, "delay_ms": 600 }
            // Taken, and never answered.
            var silence = { "kind": "silence", "function": 6 }
            var told = "Значение «Уставка» не записано в устройство: Modbus Exception Response.3"
            var unconfirmed = "Устройство не подтвердило запись значения «Уставка»: Request timeout."
            return [
                { tag: "closed, refused", leave: "close", fault: refusal, told: told, holds: 42 },
                { tag: "closed, taken", leave: "close", fault: delay, told: "", holds: 66 },
                { tag: "closed, unanswered", leave: "close", fault: silence, told: unconfirmed, holds: 66 },
                { tag: "settings, refused", leave: "settings", fault: refusal, told: told, holds: 42 },
                { tag: "settings, taken", leave: "settings", fault: delay, told: "", holds: 66 },
                { tag: "settings, unanswered", leave: "settings", fault: silence, told: unconfirmed, holds: 66 }
            ]
        }

        function test_writeEndsElsewhere(data) {
            // Answers come within the link's patience.
            LINK.useModbus(1500)
            var app = setpointScreen()
            verify(LINK.fault(data.fault))
            TOOLS.captureLog(true)
            setValue(app, "66")
            var closed = data.leave === "close"
            if (closed)
                verify(host.forward())
            else
                mouseClick(host.control("settingsButton"))
            var stack = ["Home", "ConfigDevSearch", "LoadProject"].concat(closed ? [] : ["Constructor", "Settings"])
            tryVerify(function() { return host.stackNames().join() === stack.join() }, 5000, host.stackNames().join())
            // Still on its way.
            compare(DEVICE.hmiWritesInFlight, 1)
            verify(DATA.variable("m1") !== null)
            tryCompare(DEVICE, "hmiWritesInFlight", 0, 5000)
            var failed = data.told !== ""
            var toast = host.dialog("toast")
            tryCompare(toast, "opened", failed)
            if (failed)
                compare(toast.text, data.told)
            compare(LINK.holding(20, 1), [data.holds])
            var logged = TOOLS.capturedLog().filter(function(line) {
                return line.type === "warning" && line.text.indexOf("m1") !== -1 && line.text.indexOf("Уставка") !== -1
            })
            compare(logged.length, failed ? 1 : 0, JSON.stringify(logged))
            if (!closed) {
                // What the device holds, read back after a failure.
                tryCompare(DATA.variable("m1"), "value", data.holds, 5000)
                return
            }
            tryVerify(function() { return DATA.varList.length === 0 }, 5000)
            // Nothing polls or reads for the closed host.
            LINK.clear()
            wait(200)
            compare(LINK.requests(), [])
        }

        // The program does not end under a write on its way: closing waits for its end.
        function test_closingWaitsForAWrite() {
            LINK.useModbus(1500)
            var app = setpointScreen()
            verify(LINK.fault({ "kind": "delay", "function": 6, "delay_ms": 600 }))
            setValue(app, "66")
            verify(!host.closeWindow())
            tryCompare(host.dialog("blockCloseDlg"), "opened", true)
            compare(host.quits, 0)
            host.dialog("blockCloseDlg").close()
            tryCompare(DEVICE, "hmiWritesInFlight", 0, 5000)
            compare(LINK.holding(20, 1), [66])
            verify(host.closeWindow())
        }

        // The value of a field on the host's screen.
        function field(app, caption) {
            var column = findChild(app.stack.currentItem, "elementColumn")
            for (var i = 0; column && i < column.children.length; ++i) {
                var element = column.children[i]
                if (element.properties && element.properties.caption === caption)
                    return element
            }
            return null
        }

        // The host's file transfers, cancelled too, and its own reads and writes hold the
        // polling off while they run; afterwards the periodic reads that ran before run
        // again, and a value the device changes shows on the screen.
        function test_pollingComesBack_data() {
            return [
                { tag: "save", op: "save", file: "polled.cfg" },
                { tag: "save cancelled", op: "save", file: "" },
                { tag: "save refused", op: "save", path: "/nonexistent/polled.cfg", error: true },
                { tag: "load", op: "load", file: "polled.cfg" },
                { tag: "read", op: "read" },
                { tag: "write", op: "write" }
            ]
        }

        function test_pollingComesBack(data) {
            DEVICE.dataSource = DATA
            var description = JSON.stringify({ "version": 3, "hmi": { "-2": {
                "data": [
                    { "name": "m1", "group": "Main1", "type": "ushort", "value": 0,
                      "source": { "modbus": { "register": 20 } } },
                    { "name": "live", "group": "Live", "type": "ushort", "value": 0,
                      "source": { "modbus": { "register": 30, "period": 100 } } }
                ],
                "ui": { "initial": "config", "screens": { "config": { "caption": "Настройки", "content": [
                    { "type": "control", "subtype": "field",
                      "properties": { "caption": "Живое", "variable": "live", "format": "int" } }
                ] } } } } } })
            var app = host.openEntry("qrc:/Constructor.qml", {
                "configFile": description, "device": DEVICE, "showPreloads": false,
                "isConstructor": false, "start": "screen", "entropy": 16,
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                "protocol": "RS485" } })
            var stack = ["Home", "ConfigDevSearch", "LoadProject", "Constructor"]
            tryVerify(function() { return field(app, "Живое") !== null })
            var shown = field(app, "Живое")
            verify(LINK.setHolding(30, [5]))
            // The screen's variables polled, as a description's script starts them.
            DATA.syncFrom("modbus", ["live"])
            tryCompare(shown, "displayValue", "5", 5000)

            var file = data.path !== undefined ? data.path : data.file === "" ? "" : TOOLS.tempPath(data.file)
            TOOLS.fileAnswer = file
            if (data.op === "load") {
                app.writeToFile()
                tryVerify(function() { return JSON.stringify(host.stackNames()) === JSON.stringify(stack) }, 5000)
            }
            var screen = app.stack.currentItem
            if (data.op === "save")
                app.writeToFile()
            else if (data.op === "load")
                app.readFromFile()
            else if (data.op === "read")
                app.asyncReadFromDevice(screen, "", 0)
            else
                app.asyncWriteToDevice(screen, "Main1")
            tryCompare(screen.lock, "visible", false, 5000)
            var end = data.error ? stack.concat(["ErrorMsg"]) : stack
            tryVerify(function() { return JSON.stringify(host.stackNames()) === JSON.stringify(end) },
                      5000, JSON.stringify(host.stackNames()))
            verify(!DATA.isSuspend)

            verify(LINK.setHolding(30, [6]))
            tryCompare(shown, "displayValue", "6", 5000)
        }
    }
}
