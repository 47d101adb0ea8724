import QtQuick
import QtTest
import "../common"
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries

// The parameter table page, opened as the project page opens it, over the real DATA
// and FILEIO; the Modbus link is the recording transport unless a test needs the bytes.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "ConfigTable"
        when: windowShown

        property var host
        property string path: TOOLS.tempPath("description.json")

        Component { id: hostComponent; DeviceHost {} }

        function modbus(register, extra) {
            var source = { "register": register, "period": 1000, "address": 77 }
            for (var key in extra)
                source[key] = extra[key]
            return { "modbus": source }
        }

        // Groups A, A, none, A, B; one variable of each editor kind.
        function description() {
            return { "data": [
                { "name": "speed", "group": "A", "type": "ushort", "value": 5, "min": 1, "max": 9,
                  "description": "Скорость", "source": modbus(10) },
                { "name": "gain", "group": "A", "type": "float", "value": 2.5, "decimal": 2,
                  "source": modbus(11, { "File": { "path": "/nowhere/kept.vcfg" } }) },
                { "name": "loose", "type": "short", "value": -3, "source": modbus(13) },
                { "name": "enabled", "group": "A", "type": "bool", "value": true, "source": modbus(14) },
                { "name": "bias", "group": "B", "type": "double", "value": 0.125, "source": modbus(15) }
            ] }
        }

        function connection() {
            return { "addr": 1, "port": "ttyQ0", "baudrate": 19200, "parity": 3, "protocol": "RS485" }
        }

        function open(content, extra) {
            if (content !== undefined)
                verify(TOOLS.writeFile(path, typeof content === "string" ? content : JSON.stringify(content)))
            var params = { "configFilePath": path, "connection": connection() }
            for (var key in extra)
                params[key] = extra[key]
            var page = host.openEntry("qrc:/ConfigTable.qml", params)
            waitStill()
            return page
        }

        function waitStill() {
            tryVerify(function() { return !host.stackView.busy })
        }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            waitStill()
        }

        function rows(page) {
            var list = []
            for (var i = 0; i < page.tableModel.count; ++i) {
                var row = page.tableModel.get(i)
                list.push(row.hasgroup ? "[" + row.name + "]" : row.name)
            }
            return list
        }

        function row(page, name) {
            for (var i = 0; i < page.tableModel.count; ++i) {
                var r = page.tableModel.get(i)
                if (!r.hasgroup && r.name === name)
                    return r
            }
            return null
        }

        function setVal(page, name, value) {
            for (var i = 0; i < page.tableModel.count; ++i) {
                var r = page.tableModel.get(i)
                if (!r.hasgroup && r.name === name)
                    page.tableModel.setProperty(i, "val", value)
            }
        }

        function findNamed(item, name, list) {
            if (!item)
                return list
            if (item.objectName === name)
                list.push(item)
            var kids = item.children !== undefined ? item.children : []
            for (var i = 0; i < kids.length; ++i)
                findNamed(kids[i], name, list)
            return list
        }

        function button(page, text) {
            var all = findNamed(page, "", [])
            for (var i = 0; i < all.length; ++i) {
                if (all[i].text === text && typeof all[i].clicked === "function")
                    return all[i]
            }
            return null
        }

        function click(page, text) {
            var b = button(page, text)
            verify(b, text)
            mouseClick(b)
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
            DATA.clear()
        }

        function test_rows() {
            var page = open(description())
            compare(page.title, "Конфигурирование")
            // DATA lists its variables by group, then by name.
            compare(rows(page), ["loose", "[A]", "enabled", "gain", "speed", "[B]", "bias"])
            compare(page.listView.count, 7)
        }

        function test_editorKinds_data() {
            return [
                { tag: "ushort: spin box", name: "speed", type: 1, val: 5, min: 1, max: 9, comment: "Скорость" },
                { tag: "float: decimal field", name: "gain", type: 2, val: 2.5, decimal: 2, comment: "" },
                { tag: "double: decimal field", name: "bias", type: 2, val: 0.125, decimal: 6 },
                { tag: "bool: check box", name: "enabled", type: 0, val: 1 },
                { tag: "short: spin box", name: "loose", type: 1, val: -3, min: -32768, max: 32767 }
            ]
        }

        function test_editorKinds(data) {
            var page = open(description())
            var r = row(page, data.name)
            verify(r)
            compare(r.type, data.type)
            compare(r.val, data.val)
            for (var key of ["min", "max", "decimal", "comment"]) {
                if (data[key] !== undefined)
                    compare(r[key], data[key], key)
            }
        }

        // Every Modbus source is bound to the found controller and read once; every
        // file source is left for the dialog.
        function test_descriptionPrepared() {
            open(description())
            for (var name of ["speed", "gain", "loose", "enabled", "bias"]) {
                var source = DATA.variable(name).getProperty("source")
                compare(source.modbus.address, 1, name)
                compare(source.modbus.period, 0, name)
                compare(source.File.path, "", name)
            }
            var transport = DATA.getTransport("modbus")
            compare([transport.port, transport.baudrate, transport.parity, transport.devIP],
                    ["ttyQ0", 19200, 3, ""])
        }

        function test_ethernetGivesOnlyTheAddress() {
            open(description(), { "connection": { "protocol": "Ethernet", "devIP": "127.0.0.251",
                                                  "devType": 1, "devName": "x" },
                                  "parameters": { "uid": "00112233445566778899aabbccddeeff" } })
            var transport = DATA.getTransport("modbus")
            compare([transport.devIP, transport.uid, transport.port], ["127.0.0.251", "", ""])
        }

        function test_badDescription_data() {
            return [
                { tag: "missing file", content: undefined, heading: "Ошибка чтения файла",
                  detail: /./ },
                { tag: "empty file", content: "", heading: "Ошибка чтения файла", detail: /^/ },
                { tag: "not JSON", content: "{ data: ", heading: "Ошибка",
                  detail: /^Ошибка формата файла конфигурации .*description\.json\. ./ },
                { tag: "data not a list", content: "{\"data\": {}}", heading: "Ошибка",
                  detail: /^Ошибка формата файла конфигурации .*description\.json\. ./ }
            ]
        }

        function test_badDescription(data) {
            verify(TOOLS.removeFile(path))
            if (data.content !== undefined)
                verify(TOOLS.writeFile(path, data.content))
            open()
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            var page = host.stackView.get(3)
            var error = host.stackView.currentItem
            compare(error.title, "Внимание")
            compare(error.msgTitle, data.heading)
            verify(data.detail.test(error.msgDetail), error.msgDetail)
            compare(error.previosCaption, "<<< Назад")
            compare(page.tableModel.count, 0)
            // Back returns to the empty table.
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(page.tableModel.count, 0)
        }

        function test_refusedDescriptionIsSilent() {
            var page = open({ "data": [{ "type": "ushort", "source": modbus(1) }] })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(page.tableModel.count, 0)
            compare(DATA.varList.length, 0)
        }

        // A table of other variables from an earlier opening is gone.
        function test_openingClearsData() {
            verify(DATA.loadFromObj({ "data": [{ "name": "old", "type": "int", "source": modbus(1) }] }))
            var page = open(description())
            compare(DATA.variable("old"), null)
            compare(rows(page).indexOf("old"), -1)
        }

        function test_writeToDevice() {
            var page = open(description())
            setVal(page, "speed", 7)
            setVal(page, "gain", 1.25)
            RECORDER.hold = true
            click(page, "Сохранить в устройство")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "WaitMsg"])
            compare(host.stackView.currentItem.text, "Запись настроек в контроллер")
            compare(DATA.variable("speed").value, 7)
            RECORDER.finish(true)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            var writes = RECORDER.writes()
            verify(writes.length > 0)
            compare(RECORDER.registers(10, 1), [7])
            compare(row(page, "speed").val, 7)
            compare(row(page, "gain").val, 1.25)
        }

        // What a variable cannot hold would be written as another number (its old value). The
        // editors refuse it with the reason, where the description's bounds reach beyond the
        // type too, and the device gets what the rows show.
        function test_valuesTheVariablesCannotHold() {
            var page = open({ "data": [
                { "name": "wide", "group": "A", "type": "ushort", "value": 5, "min": -5, "max": 100000,
                  "source": modbus(10) },
                { "name": "huge", "group": "A", "type": "float", "value": 1.5, "decimal": 2, "source": modbus(11) }
            ] })
            var wide = findNamed(page.listView, "spinEditor", [])[0]
            compare([wide.from, wide.to], [0, 65535])
            typeOver(wide.contentItem, "70000")
            compare(wide.reason, "Допустимо от 0 до 65535")
            compare(row(page, "wide").val, 5)
            var huge = findNamed(page.listView, "decimalEditor", [])[0]
            typeOver(huge, "1e39")
            compare(huge.reason, "Допустимо от -3.40282e+38 до 3.40282e+38")
            compare(row(page, "huge").val, 1.5)
            // A save with the entries refused is held back, each named; nothing is written.
            click(page, "Сохранить в устройство")
            var told = Entries.shown
            verify(told !== null)
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>wide</b>: «70000» — Допустимо от 0 до 65535") >= 0, told.text)
            verify(told.text.indexOf("<b>huge</b>: «1e39»") >= 0, told.text)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(RECORDER.writes().length, 0)
            told.close()
            tryVerify(function () { return Entries.shown === null })
            // Mended, they are what the device gets.
            typeOver(wide.contentItem, "65535")
            typeOver(huge, "2.5")
            click(page, "Сохранить в устройство")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            verify(RECORDER.writes().length > 0)
            compare(RECORDER.registers(10, 1), [65535])
            compare(DATA.variable("huge").value, 2.5)
        }

        function test_readFromDevice() {
            var page = open(description())
            RECORDER.setRegisters(10, [4])
            RECORDER.setRegisters(13, [0xFFF0])
            RECORDER.hold = true
            setVal(page, "speed", 8)
            click(page, "Прочитать из устройства")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "WaitMsg"])
            compare(host.stackView.currentItem.text, "Чтение настроек из контроллера")
            // An edit not applied is gone before the read ends.
            compare(row(page, "speed").val, 5)
            RECORDER.finish(true)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(row(page, "speed").val, 4)
            compare(row(page, "loose").val, -16)
            compare(RECORDER.writes().length, 0)
            // Read once, not polled.
            compare(RECORDER.polled(), [])
        }

        // A write asked for while a read runs waits its turn: it does not cut the read.
        function test_writeWaitsForTheRead() {
            var page = open(description())
            RECORDER.setRegisters(10, [4])
            RECORDER.hold = true
            click(page, "Прочитать из устройства")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "WaitMsg"])
            page.writeToDevice()
            compare(RECORDER.writes().length, 0)
            RECORDER.finish(true)
            tryVerify(function () {
                var top = host.stackView.currentItem
                return String(top).indexOf("WaitMsg") === 0 && top.text === "Запись настроек в контроллер"
            }, 5000, "the write's wait page follows the read")
            compare(row(page, "speed").val, 4)
            RECORDER.finish(true)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            verify(RECORDER.writes().length > 0)
        }

        function test_deviceFailure_data() {
            return [
                { tag: "write", button: "Сохранить в устройство", detail: "Не удалось записать настройки в контроллер" },
                { tag: "read", button: "Прочитать из устройства", detail: "Не удалось прочитать настройки из контроллера" },
                // As a missing serial port does: the end comes inside the call.
                { tag: "write, ended in the call", button: "Сохранить в устройство", inCall: true,
                  detail: "Не удалось записать настройки в контроллер" },
                { tag: "read, ended in the call", button: "Прочитать из устройства", inCall: true,
                  detail: "Не удалось прочитать настройки из контроллера" }
            ]
        }

        function test_deviceFailure(data) {
            var page = open(description())
            RECORDER.ok = false
            RECORDER.endInCall = data.inCall === true
            click(page, data.button)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            var error = host.stackView.currentItem
            compare([error.title, error.msgTitle, error.msgDetail, error.previosCaption],
                    ["Внимание", "Ошибка", data.detail, "<<< Назад"])
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(rows(page).length, 7)
            // The handler has left: a later end reaches nobody.
            DATA.syncEnd(true)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
        }

        // Without Modbus variables nothing would end the wait: the error shows at once.
        function test_noModbusVariables_data() {
            return test_deviceFailure_data().slice(0, 2)
        }

        function test_noModbusVariables(data) {
            var page = open({ "data": [{ "name": "note", "type": "ushort", "value": 1,
                                         "source": { "File": { "path": "" } } }] })
            compare(rows(page), ["note"])
            compare(DATA.getTransport("modbus"), undefined)
            click(page, data.button)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            compare(host.stackView.currentItem.msgDetail, data.detail)
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
        }

        function test_fileRoundTrip() {
            var page = open(description())
            var file = TOOLS.tempPath("values.vcfg")
            verify(TOOLS.removeFile(file))
            TOOLS.fileAnswer = file
            var dialogs = TOOLS.dialogs
            setVal(page, "speed", 6)
            setVal(page, "enabled", 0)
            click(page, "Сохранить в файл")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            // The path of the description's own file source does not count.
            compare(TOOLS.dialogs, dialogs + 1)
            verify(TOOLS.readFile(file).length > 0)

            setVal(page, "speed", 2)
            page.onApply()
            compare(DATA.variable("speed").value, 2)
            click(page, "Прочитать из файла")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(TOOLS.dialogs, dialogs + 2)
            compare(row(page, "speed").val, 6)
            compare(row(page, "enabled").val, 0)
            compare(RECORDER.requestCount, 0)
        }

        function test_fileCancelled_data() {
            return [
                { tag: "save", button: "Сохранить в файл" },
                { tag: "read", button: "Прочитать из файла" }
            ]
        }

        function test_fileCancelled(data) {
            var page = open(description())
            TOOLS.fileAnswer = ""
            click(page, data.button)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(row(page, "speed").val, 5)
        }

        // A save or a read that fails shows the error page with the file's reason in place
        // of the wait page, and the values on the page stay: a damaged file brings none. A
        // cancelled dialog stays quiet (test_fileCancelled).
        function test_fileFailure_data() {
            var missing = TOOLS.tempPath("no-such-folder") + "/values.vcfg"
            var damaged = TOOLS.tempPath("damaged.vcfg")
            return [
                { tag: "save into a missing folder", button: "Сохранить в файл", answer: missing,
                  detail: "Не удалось сохранить файл " + missing + ": " },
                { tag: "save over a folder", button: "Сохранить в файл", answer: TOOLS.tempPath(""),
                  detail: "Не удалось сохранить файл " + TOOLS.tempPath("") + ": " },
                { tag: "read of no such file", button: "Прочитать из файла", answer: missing,
                  detail: "Не удалось прочитать файл " + missing + ": " },
                { tag: "read of a folder", button: "Прочитать из файла", answer: TOOLS.tempPath(""),
                  detail: "Не удалось прочитать файл " + TOOLS.tempPath("") + ": " },
                { tag: "read of a damaged file", button: "Прочитать из файла", answer: damaged,
                  content: '[{"name": "speed", "value": "7"}, {"name": "ena',
                  detail: "Не удалось разобрать файл " + damaged + ": " }
            ]
        }

        function test_fileFailure(data) {
            var page = open(description())
            if (data.content !== undefined)
                verify(TOOLS.writeFile(data.answer, data.content))
            TOOLS.fileAnswer = data.answer
            click(page, data.button)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            var error = host.stackView.currentItem
            compare([error.title, error.msgTitle, error.previosCaption], ["Внимание", "Ошибка", "<<< Назад"])
            // The system's own reason follows, in the user's language.
            verify(String(error.msgDetail).indexOf(data.detail) === 0, error.msgDetail)
            verify(String(error.msgDetail).length > data.detail.length, error.msgDetail)
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(row(page, "speed").val, 5)
        }

        // Back applies the edits to DATA and writes nothing to the controller.
        function test_backApplies() {
            var page = open(description())
            setVal(page, "speed", 3)
            setVal(page, "enabled", 0)
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject"])
            compare(DATA.variable("speed").value, 3)
            compare(DATA.variable("enabled").value, false)
            compare(RECORDER.requestCount, 0)
        }

        function test_forwardIsANewSearch() {
            var page = open(description())
            compare(page.forwardCaption, "Новый поиск >>>")
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch"])
        }

        // The editors write what the user enters into the row.
        function test_editors() {
            var page = open(description())
            var checks = findNamed(page.listView, "checkEditor", [])
            compare(checks.length, 1)
            verify(checks[0].checked)
            mouseClick(checks[0])
            compare(row(page, "enabled").val, 0)

            var fields = findNamed(page.listView, "decimalEditor", [])
            compare(fields.length, 2)
            var gain = fields.filter(function(f) { return f.text === "2.50" })[0]
            verify(gain, fields.map(function(f) { return f.text }).join(","))
            gain.forceActiveFocus()
            gain.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_Period)
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_Return)
            compare(row(page, "gain").val, 3.75)
            // A third decimal is refused with its reason; the row keeps what it had.
            typeOver(gain, "3.755")
            compare(row(page, "gain").val, 3.75)
            compare(gain.text, "3.755")
            compare(gain.reason, "Знаков после запятой — не больше 2")

            var spins = findNamed(page.listView, "spinEditor", [])
            var speed = spins.filter(function(s) { return s.value === 5 })[0]
            verify(speed)
            compare([speed.from, speed.to], [1, 9])
            speed.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(row(page, "speed").val, 6)
            // Typed beyond the range, refused: not the range's top.
            typeOver(speed.contentItem, "1E9")
            compare(row(page, "speed").val, 6)
            compare(speed.value, 6)
            compare(speed.reason, "Допустимо от 1 до 9")
        }

        function typeOver(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Return)
        }

        function test_english() {
            TOOLS.setLanguage("en")
            var page = open(description())
            compare(page.title, "Configuration")
            compare(page.forwardCaption, "New search >>>")
            verify(button(page, "Save to device"))
            verify(button(page, "Read from file"))
            TOOLS.setLanguage("ru")
        }

        // What is wrong with the button row as the user sees it: a button partly outside the
        // window, cut short or over another, or the table's scroll bar pushed out of sight.
        function buttonRowFault(page) {
            var view = host.window.contentItem
            var buttons = [page.saveFileButton, page.readFileButton, page.saveDeviceButton,
                           page.readDeviceButton]
            var boxes = buttons.map(function(b) {
                var p = b.mapToItem(view, 0, 0)
                return { "x": p.x, "y": p.y, "w": b.width, "h": b.height, "text": b.text,
                         "needs": b.implicitWidth }
            })
            for (var i = 0; i < boxes.length; ++i) {
                var b = boxes[i]
                if (b.x < 0 || b.x + b.w > view.width + 0.5 || b.y < 0 || b.y + b.h > view.height + 0.5)
                    return JSON.stringify(b) + " outside " + view.width + "x" + view.height
                if (b.w + 0.5 < b.needs || buttons[i].contentItem.truncated === true)
                    return JSON.stringify(b) + " cut short"
                for (var j = 0; j < i; ++j) {
                    var o = boxes[j]
                    if (!(b.x >= o.x + o.w || o.x >= b.x + b.w || b.y >= o.y + o.h || o.y >= b.y + b.h))
                        return JSON.stringify(b) + " over " + JSON.stringify(o)
                }
            }
            var bar = verticalBar(page.listView)
            if (!bar)
                return "no vertical scroll bar"
            var corner = bar.mapToItem(view, bar.width, 0)
            if (corner.x > view.width + 0.5)
                return "scroll bar pushed out to " + corner.x
            return ""
        }

        // Waits for the row to settle as it should; true when it stands in one row.
        function checkButtonRow(page, step) {
            var fault = ""
            var until = Date.now() + 3000
            tryVerify(function() { fault = buttonRowFault(page); return fault === "" || Date.now() > until }, 5000)
            compare(fault, "", step)
            return page.saveFileButton.mapToItem(null, 0, 0).y === page.readDeviceButton.mapToItem(null, 0, 0).y
        }

        function verticalBar(item) {
            var kids = item.children !== undefined ? item.children : []
            for (var i = 0; i < kids.length; ++i) {
                var k = kids[i]
                if (k.orientation === Qt.Vertical && k.policy !== undefined && k.size !== undefined)
                    return k
                var deeper = verticalBar(k)
                if (deeper)
                    return deeper
            }
            return null
        }

        function resizeWindow(w, h) {
            host.window.width = w
            host.window.height = h
            tryCompare(host.window.contentItem, "width", w)
            // A window at rest draws no frame of its own: ask for one.
            host.window.contentItem.Window.window.update()
            waitForRendering(host.window.contentItem)
        }

        // Whatever came first, a language switch or a resize, the row wraps when it does
        // not fit and stands in one row again when it does.
        function test_buttonRowWraps_data() {
            return [
                { tag: "English, then Russian", lang: ["en", "ru"], size: [[1280, 800], [1280, 800]] },
                { tag: "Russian, then English", lang: ["ru", "en"], size: [[800, 600], [800, 600]] },
                { tag: "shrunk, Russian", lang: ["ru", "ru"], size: [[1280, 800], [800, 600]] },
                { tag: "shrunk, English", lang: ["en", "en"], size: [[1280, 800], [800, 600]] },
                { tag: "switched and shrunk", lang: ["en", "ru"], size: [[1280, 800], [800, 600]] },
                { tag: "grown and switched", lang: ["ru", "en"], size: [[800, 600], [1280, 800]] }
            ]
        }

        // Right at the edge: a few pixels short of the room one row needs, the row wraps; a
        // few pixels over, it stands in one row; in both, no button is cut.
        function test_buttonRowAtTheEdge_data() {
            return [
                { tag: "a little too narrow", slack: -3, oneRow: false },
                { tag: "just wide enough", slack: 3, oneRow: true }
            ]
        }

        function test_buttonRowAtTheEdge(data) {
            TOOLS.setLanguage("ru")
            resizeWindow(1280, 800)
            var page = open(description())
            resizeWindow(1280, 800)
            var files = page.saveFileButton.parent
            var devices = page.readDeviceButton.parent
            // The row's margins are 20 at either side.
            var needed = files.implicitWidth + devices.implicitWidth + files.parent.columnSpacing + 40
            var frame = host.window.width - page.width
            resizeWindow(Math.round(needed + frame + data.slack), 800)
            compare(checkButtonRow(page, "at the edge"), data.oneRow)
        }

        function test_buttonRowWraps(data) {
            TOOLS.setLanguage(data.lang[0])
            resizeWindow(data.size[0][0], data.size[0][1])
            var page = open(description())
            resizeWindow(data.size[0][0], data.size[0][1])
            var wasOneRow = checkButtonRow(page, "opened")
            TOOLS.setLanguage(data.lang[1])
            resizeWindow(data.size[1][0], data.size[1][1])
            var oneRow = checkButtonRow(page, "after")
            // Back where it started, the row stands as it stood.
            TOOLS.setLanguage(data.lang[0])
            resizeWindow(data.size[0][0], data.size[0][1])
            compare(checkButtonRow(page, "back"), wasOneRow)
            TOOLS.setLanguage("ru")
        }

        // At the window's smallest size, in either language, long comments wrap within the
        // view, clear of the vertical scroll bar, and a sideways scroll leaves the bar at the
        // view's edge.
        function test_commentsWrapWithinTheView_data() {
            return [{ tag: "Russian", lang: "ru" }, { tag: "English", lang: "en" }]
        }

        function test_commentsWrapWithinTheView(data) {
            TOOLS.setLanguage(data.lang)
            var longText = "Параметр с пояснением подлиннее, в несколько слов, чтобы оно не уместилось в одну строку"
            var content = description()
            for (var i = 0; i < 12; ++i) {
                content.data.push({ "name": "extra" + i, "group": "C", "type": "ushort", "value": i,
                                    "description": longText, "source": modbus(40 + i) })
            }
            resizeWindow(800, 600)
            var page = open(content)
            resizeWindow(800, 600)
            var list = page.listView
            var bar = verticalBar(list)
            verify(bar.size < 1, "the table is taller than the view")
            var edge = function () { return bar.mapToItem(list, 0, 0).x }
            fuzzyCompare(edge(), list.width - bar.width, 0.5)
            var check = function (step) {
                var comments = findNamed(list.contentItem, "comment", []).filter(function (c) {
                    return c.visible && c.text === longText
                })
                verify(comments.length > 0, step)
                for (var k = 0; k < comments.length; ++k) {
                    var c = comments[k]
                    verify(c.lineCount > 1, step + ": the comment wraps")
                    var right = c.mapToItem(list, c.width, 0).x
                    verify(right <= edge() + 0.5, step + ": the comment ends at " + right
                           + ", the scroll bar begins at " + edge())
                    verify(c.contentWidth <= c.width + 0.5, step + ": a line is wider than its column")
                }
            }
            check("opened")
            // Nothing to scroll sideways, so no bar for it.
            verify(!findNamed(list, "horizontalBar", [])[0].visible)
            // Sideways, as a wheel or a touchpad scrolls.
            var x0 = list.contentX
            mouseWheel(list, list.width / 2, list.height / 2, -240, 0)
            list.flick(-3000, 0)
            tryVerify(function () { return !list.moving })
            fuzzyCompare(edge(), list.width - bar.width, 0.5)
            compare(list.contentX, x0)
            check("scrolled sideways")
            TOOLS.setLanguage("ru")
        }

        // What the user set survives a visit to the settings and a file read whose dialog he
        // cancels; the number still in its field too.
        function test_editsSurvive_data() {
            return [
                { tag: "settings", how: "settings" },
                { tag: "read from file, cancelled", how: "cancel" }
            ]
        }

        function test_editsSurvive(data) {
            var page = open(description())
            var table = ["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"]
            mouseClick(findNamed(page.listView, "checkEditor", [])[0])
            var field = findNamed(page.listView, "decimalEditor", []).filter(function(f) {
                return f.text === "2.50"
            })[0]
            verify(field, "the field of gain")
            mouseClick(field)
            tryVerify(function() { return field.activeFocus })
            field.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_Period)
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_5)
            if (data.how === "settings") {
                mouseClick(host.control("settingsButton"))
                waitStack(table.concat(["Settings"]))
                verify(host.back())
            } else {
                TOOLS.fileAnswer = ""
                click(page, "Прочитать из файла")
            }
            waitStack(table)
            compare(row(page, "enabled").val, 0)
            compare(row(page, "gain").val, 3.75)
            compare(DATA.variable("enabled").value, false)
            compare(DATA.variable("gain").value, 3.75)
        }
    }

    // Where the bytes matter: the real Modbus transport on a pty to the simulated device.
    TestCase {
        id: wire
        name: "ConfigTableWire"
        when: windowShown

        property var host

        Component { id: wireHost; DeviceHost {} }

        function initTestCase() {
            verify(LINK.start())
        }

        function cleanupTestCase() {
            LINK.stop()
            LINK.useRecorder()
        }

        function init() {
            LINK.useModbus()
            LINK.clear()
            host = createTemporaryObject(wireHost, root)
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        function cleanup() {
            TOOLS.setLanguage("ru")
            DATA.clear()
        }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      10000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function open() {
            var path = TOOLS.tempPath("wire.json")
            verify(TOOLS.writeFile(path, JSON.stringify({ "data": [
                { "name": "w0", "type": "ushort", "value": 0,
                  "source": { "modbus": { "register": 32, "period": 200, "address": 9 } } },
                { "name": "w1", "type": "ushort", "value": 0,
                  "source": { "modbus": { "register": 33, "period": 200, "address": 9 } } }
            ] })))
            var page = host.openEntry("qrc:/ConfigTable.qml", {
                "configFilePath": path,
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                "protocol": "RS485" } })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            return page
        }

        function units(requests) {
            return requests.map(function(hex) { return parseInt(hex.substr(0, 2), 16) })
        }

        function test_readAndWriteOnTheWire() {
            verify(LINK.setHolding(32, [11, 12]))
            var page = open()
            test.click(page, "Прочитать из устройства")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(test.row(page, "w0").val, 11)
            compare(test.row(page, "w1").val, 12)
            // One read of both registers, at the connection's address, and no poll after it.
            var reads = LINK.requests()
            compare(reads.length, 1, reads.join(" "))
            compare(reads[0].substr(0, 12), "010300200002")

            test.setVal(page, "w1", 99)
            test.click(page, "Сохранить в устройство")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            compare(LINK.holding(32, 2), [11, 99])
            compare(units(LINK.requests()), [1, 1])
            compare(LINK.requests().length, 2)
        }

        // Three requests: the registers of group 1, of group 2, and of "speed" with group 3.
        function openGroups() {
            var data = []
            var add = function (name, group, register) {
                var v = { "name": name, "type": "ushort", "value": register % 100,
                          "source": { "modbus": { "register": register } } }
                if (group !== "")
                    v.group = group
                data.push(v)
            }
            for (var i = 0; i < 16; ++i) {
                add("a" + i, "Группа 1", 100 + i)
                add("b" + i, "Группа 2", 116 + i)
            }
            add("speed", "", 132)
            add("c0", "Группа 3", 133)
            add("c1", "Группа 3", 134)
            var path = TOOLS.tempPath("groups.json")
            verify(TOOLS.writeFile(path, JSON.stringify({ "data": data })))
            var page = host.openEntry("qrc:/ConfigTable.qml", {
                "configFilePath": path,
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                "protocol": "RS485" } })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            return page
        }

        // A save refused, or left unanswered, on the way stops there, and the error page says
        // which groups the controller took, which not, and which it may have taken.
        function test_saveStopsOnTheWay_data() {
            var unconfirmed = "Не подтверждены (могли быть приняты): "
            return [
                { tag: "refused at the first", kind: "exception", at: "0064", sent: ["0064"],
                  detail: "Не записаны: Группа 1, Группа 2, speed, Группа 3." },
                { tag: "refused at the middle", kind: "exception", at: "0074", sent: ["0064", "0074"],
                  detail: "Записаны: Группа 1.\nНе записаны: Группа 2, speed, Группа 3." },
                { tag: "refused at the last", kind: "exception", at: "0084", sent: ["0064", "0074", "0084"],
                  detail: "Записаны: Группа 1, Группа 2.\nНе записаны: speed, Группа 3." },
                { tag: "unanswered at the first", kind: "silence", at: "0064", sent: ["0064"],
                  detail: unconfirmed + "Группа 1.\nНе записаны: Группа 2, speed, Группа 3." },
                { tag: "unanswered at the middle", kind: "silence", at: "0074", sent: ["0064", "0074"],
                  detail: "Записаны: Группа 1.\n" + unconfirmed + "Группа 2.\nНе записаны: speed, Группа 3." },
                { tag: "unanswered at the last", kind: "silence", at: "0084", sent: ["0064", "0074", "0084"],
                  detail: "Записаны: Группа 1, Группа 2.\n" + unconfirmed + "speed, Группа 3." }
            ]
        }

        function test_saveStopsOnTheWay(data) {
            var page = openGroups()
            verify(LINK.fault({ "kind": data.kind, "code": 4, "prefix": "10" + data.at }))
            test.click(page, "Сохранить в устройство")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            compare(host.stackView.currentItem.msgDetail, "Не удалось записать настройки в контроллер.\n" + data.detail
                    + "\nЗапишите настройки ещё раз или прочитайте их из контроллера.")
            var writes = LINK.requests().filter(function(adu) { return adu.substr(2, 2) === "10" })
                                        .map(function(adu) { return adu.substr(4, 4) })
            compare(writes, data.sent)
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
        }

        // Forty parameters at registers 100 to 139 in groups of ten, "p100" to "p139", whose
        // values are their registers; the controller holds 0 in each. The save goes out in
        // three requests, 100-115, 116-131 and 132-139: groups 2 and 4 straddle two of them.
        function openForty() {
            var data = []
            for (var r = 100; r < 140; ++r)
                data.push({ "name": "p" + r, "group": "Группа " + (Math.floor((r - 100) / 10) + 1), "type": "ushort",
                            "value": r, "source": { "modbus": { "register": r } } })
            var zeros = []
            for (r = 100; r < 140; ++r)
                zeros.push(0)
            verify(LINK.setHolding(100, zeros))
            var path = TOOLS.tempPath("forty.json")
            verify(TOOLS.writeFile(path, JSON.stringify({ "data": data })))
            var page = host.openEntry("qrc:/ConfigTable.qml", {
                "configFilePath": path,
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                "protocol": "RS485" } })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            return page
        }

        function names(first, last) {
            var list = []
            for (var r = first; r <= last; ++r)
                list.push("p" + r)
            return list.join(", ")
        }

        // What the report says of each parameter: its lines, each group in them by name or
        // "частично" with the names, read back into {name: outcome}.
        function told(detail) {
            var outcomes = { "Записаны": "written", "Не подтверждены (могли быть приняты)": "unconfirmed",
                             "Не записаны": "unwritten" }
            var result = {}
            var lines = detail.split("\n")
            for (var i = 0; i < lines.length; ++i) {
                var colon = lines[i].indexOf(": ")
                var outcome = outcomes[lines[i].substring(0, colon)]
                if (outcome === undefined)
                    continue
                var rest = lines[i].substring(colon + 2).replace(/\.$/, "")
                // Whole groups and "Группа n (частично: …)", apart.
                var parts = rest.match(/Группа \d+( \(частично: [^)]*\))?/g)
                verify(parts !== null && parts.join(", ") === rest, "a line of groups: " + lines[i])
                for (var k = 0; k < parts.length; ++k) {
                    var some = parts[k].match(/^Группа (\d+) \(частично: (.*)\)$/)
                    var list = []
                    if (some !== null) {
                        list = some[2].split(", ")
                    } else {
                        var g = Number(parts[k].substring(7))
                        for (var r = 90 + 10 * g; r < 100 + 10 * g; ++r)
                            list.push("p" + r)
                    }
                    for (var n = 0; n < list.length; ++n) {
                        verify(!(list[n] in result), list[n] + " told twice")
                        result[list[n]] = outcome
                    }
                }
            }
            return result
        }

        // A save refused, or left unanswered, at its first, middle or last request: the report
        // tells each group whole where all its parameters fared alike, and parts of it by name
        // where they did not. What it says of every parameter is what its register shows:
        // written, the value; not written, the 0 it held; not confirmed, the device took it or not.
        function test_reportTellsEachPartOfAGroup_data() {
            var unconfirmed = "Не подтверждены (могли быть приняты): "
            var g2written = "Группа 2 (частично: " + names(110, 115) + ")"
            var g2rest = "Группа 2 (частично: " + names(116, 119) + ")"
            var g4written = "Группа 4 (частично: " + names(130, 131) + ")"
            var g4rest = "Группа 4 (частично: " + names(132, 139) + ")"
            return [
                { tag: "refused at the first", kind: "exception", at: "0064", sent: ["0064"],
                  detail: "Не записаны: Группа 1, Группа 2, Группа 3, Группа 4." },
                { tag: "refused at the middle", kind: "exception", at: "0074", sent: ["0064", "0074"],
                  detail: "Записаны: Группа 1, " + g2written + ".\nНе записаны: " + g2rest + ", Группа 3, Группа 4." },
                { tag: "refused at the last", kind: "exception", at: "0084", sent: ["0064", "0074", "0084"],
                  detail: "Записаны: Группа 1, Группа 2, Группа 3, " + g4written + ".\nНе записаны: " + g4rest + "." },
                { tag: "unanswered at the first", kind: "silence", at: "0064", sent: ["0064"],
                  detail: unconfirmed + "Группа 1, " + g2written + ".\nНе записаны: " + g2rest + ", Группа 3, Группа 4." },
                { tag: "unanswered at the middle", kind: "silence", at: "0074", sent: ["0064", "0074"],
                  detail: "Записаны: Группа 1, " + g2written + ".\n" + unconfirmed + g2rest + ", Группа 3, "
                          + g4written + ".\nНе записаны: " + g4rest + "." },
                { tag: "unanswered at the last", kind: "silence", at: "0084", sent: ["0064", "0074", "0084"],
                  detail: "Записаны: Группа 1, Группа 2, Группа 3, " + g4written + ".\n" + unconfirmed + g4rest + "." }
            ]
        }

        function test_reportTellsEachPartOfAGroup(data) {
            var page = openForty()
            verify(LINK.fault({ "kind": data.kind, "code": 4, "prefix": "10" + data.at, "count": 100 }))
            test.click(page, "Сохранить в устройство")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            var detail = host.stackView.currentItem.msgDetail
            compare(detail, "Не удалось записать настройки в контроллер.\n" + data.detail
                    + "\nЗапишите настройки ещё раз или прочитайте их из контроллера.")
            var writes = LINK.requests().filter(function(adu) { return adu.substr(2, 2) === "10" })
                                        .map(function(adu) { return adu.substr(4, 4) })
            compare(writes, data.sent)

            var outcome = told(detail)
            var held = LINK.holding(100, 40)
            for (var r = 100; r < 140; ++r) {
                var name = "p" + r
                verify(name in outcome, name + " is told")
                if (outcome[name] === "written")
                    compare(held[r - 100], r, name + " told written")
                else if (outcome[name] === "unwritten")
                    compare(held[r - 100], 0, name + " told not written")
                else
                    verify(held[r - 100] === r || held[r - 100] === 0, name + " told not confirmed")
            }
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
        }

        // The same words in English, the groups' and parameters' own names as they are.
        function test_reportInEnglish() {
            TOOLS.setLanguage("en")
            var page = openForty()
            verify(LINK.fault({ "kind": "exception", "code": 4, "prefix": "100074" }))
            test.click(page, "Save to device")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            var detail = host.stackView.currentItem.msgDetail
            TOOLS.setLanguage("ru")
            compare(detail, "Could not write the settings to the controller.\nWritten: Группа 1, Группа 2 (partly: "
                    + names(110, 115) + ").\nNot written: Группа 2 (partly: " + names(116, 119)
                    + "), Группа 3, Группа 4.\nWrite the settings again or read them from the controller.")
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
        }

        // A hundred and twenty parameters with long names in two groups of sixty, at
        // registers 100 to 219: the save goes out sixteen registers a request.
        function openLongNames() {
            var data = []
            for (var n = 1; n <= 120; ++n)
                data.push({ "name": longName(n), "group": "Группа " + (n <= 60 ? 1 : 2), "type": "ushort",
                            "value": n, "source": { "modbus": { "register": 99 + n } } })
            var path = TOOLS.tempPath("long.json")
            verify(TOOLS.writeFile(path, JSON.stringify({ "data": data })))
            var page = host.openEntry("qrc:/ConfigTable.qml", {
                "configFilePath": path,
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                "protocol": "RS485" } })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
            return page
        }

        function longName(n) {
            return "Уставка температуры подачи контура " + n
        }

        function longNames(first, last) {
            var list = []
            for (var n = first; n <= last; ++n)
                list.push(longName(n))
            return list.join(", ")
        }

        // The page's item by its name, in the error page's own tree.
        function part(item, name) {
            var found = test.findNamed(item, name, [])
            verify(found.length === 1, name)
            return found[0]
        }

        function topOf(item) {
            return item.mapToItem(host.window.contentItem, 0, 0).y
        }

        function bottomOf(item) {
            return item.mapToItem(host.window.contentItem, 0, item.height).y
        }

        // Where the window's bottom bar begins, once the page has taken the window's size.
        function settled(page, w, h) {
            var stack = host.stackView
            tryVerify(function() {
                var content = host.window.contentItem
                return !stack.busy && Math.abs(content.width - w) < 1 && Math.abs(content.height - h) < 1
                        && Math.abs(page.height - stack.height) < 1 && Math.abs(page.width - stack.width) < 1
            }, 5000)
            waitForItemPolished(page)
            return bottomOf(stack)
        }

        // The device refuses the request at register 164: fifty-six names of the second
        // group are not written. The report names sixteen and counts the rest, and the whole
        // of it, the advice at its end, stands in the window above its bottom bar, below the
        // heading, with nothing to scroll.
        function test_longReportFits_data() {
            return [{ tag: "ru, 800x600", lang: "ru", w: 800, h: 600 },
                    { tag: "ru, 1920x1080", lang: "ru", w: 1920, h: 1080 },
                    { tag: "en, 800x600", lang: "en", w: 800, h: 600 },
                    { tag: "en, 1920x1080", lang: "en", w: 1920, h: 1080 }]
        }

        function test_longReportFits(data) {
            TOOLS.setLanguage(data.lang)
            var page = openLongNames()
            host.window.width = data.w
            host.window.height = data.h
            verify(LINK.fault({ "kind": "exception", "code": 4, "prefix": "1000a4" }))
            test.click(page, data.lang === "ru" ? "Сохранить в устройство" : "Save to device")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            var error = host.stackView.currentItem
            var expected = data.lang === "ru"
                    ? "Не удалось записать настройки в контроллер.\nЗаписаны: Группа 1, Группа 2 (частично: "
                      + longNames(61, 64) + ").\nНе записаны: Группа 2 (частично: " + longNames(65, 80)
                      + " … и ещё 40).\nЗапишите настройки ещё раз или прочитайте их из контроллера."
                    : "Could not write the settings to the controller.\nWritten: Группа 1, Группа 2 (partly: "
                      + longNames(61, 64) + ").\nNot written: Группа 2 (partly: " + longNames(65, 80)
                      + " … and 40 more).\nWrite the settings again or read them from the controller."
            compare(error.msgDetail, expected)
            var bar = settled(error, data.w, data.h)
            var area = part(error, "detailArea")
            var label = part(error, "detailLabel")
            verify(area.contentHeight <= area.height + 0.5, "to scroll: " + area.contentHeight + " in " + area.height)
            compare(area.contentY, 0)
            verify(bottomOf(label) <= bar, "the advice ends at " + bottomOf(label) + ", the bar begins at " + bar)
            verify(bottomOf(area) <= bar)
            verify(topOf(label) >= topOf(error), "the detail begins at " + topOf(label))
            var title = test.findNamed(error, "", []).filter(function(item) {
                return item.text === error.msgTitle && item !== label
            })[0]
            verify(title)
            verify(bottomOf(title) <= topOf(label) + 1, "the heading ends at " + bottomOf(title) + ", the detail begins at " + topOf(label))
            verify(topOf(title) >= topOf(error))
            TOOLS.setLanguage("ru")
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
        }

        // A detail longer than any window holds: heading and detail rise to the top of the page,
        // and the rest scrolls, by the wheel, within the page above the bottom bar.
        function test_detailLongerThanTheWindowScrolls() {
            var page = open()
            var lines = []
            for (var i = 1; i <= 80; ++i)
                lines.push("Строка " + i)
            JSL.showError(lines.join("\n"), false)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            var error = host.stackView.currentItem
            var bar = settled(error, host.window.width, host.window.height)
            var area = part(error, "detailArea")
            var label = part(error, "detailLabel")
            verify(area.contentHeight > area.height)
            verify(bottomOf(area) <= bar + 0.5, "the detail ends at " + bottomOf(area) + ", the bar begins at " + bar)
            verify(topOf(area) >= topOf(error))
            var title = test.findNamed(error, "", []).filter(function(item) {
                return item.text === error.msgTitle && item !== label
            })[0]
            verify(topOf(title) >= topOf(error), "the heading begins at " + topOf(title))
            verify(bottomOf(title) <= topOf(area) + 1)
            compare(area.contentY, 0)
            mouseWheel(area, area.width / 2, area.height / 2, 0, -600)
            tryVerify(function() { return area.contentY > 0 })
            verify(host.back())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable"])
        }

        function test_silentDevice() {
            var page = open()
            verify(LINK.setUnits([5]))
            test.click(page, "Прочитать из устройства")
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "ConfigTable", "ErrorMsg"])
            compare(host.stackView.currentItem.msgDetail, "Не удалось прочитать настройки из контроллера")
            verify(LINK.setUnits([1]))
        }
    }
}

