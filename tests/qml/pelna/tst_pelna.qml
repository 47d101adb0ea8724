import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "../common"

// The Pelno parameter table, opened as the project page opens it.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: hostComponent
        DeviceHost {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "PelnaParameters"
        when: windowShown

        property var host
        property var page

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            TOOLS.fileAnswer = ""
            host = createTemporaryObject(hostComponent, root)
            // The main window sets it at start; the host does not.
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        function cleanup() {
            DATA.syncStop("modbus")
            LINK.stop()
            LINK.useRecorder()
        }

        function open(extra) {
            page = host.openEntry("qrc:/Devices/Pelna/Parameters.qml", extra || {})
            verify(page !== null)
            tryCompare(host.stackView, "busy", false)
            return page
        }

        function child(name) {
            var item = findChild(page, name)
            verify(item !== null, name)
            return item
        }

        function rows() {
            var out = []
            for (var i = 0; i < page.tableModel.count; i++)
                out.push(page.tableModel.get(i))
            return out
        }

        function row(name) {
            var all = rows()
            for (var i = 0; i < all.length; i++) {
                if (!all[i].hasgroup && all[i].name === name)
                    return all[i]
            }
            return null
        }

        function rowIndex(name) {
            for (var i = 0; i < page.tableModel.count; i++) {
                if (page.tableModel.get(i).name === name)
                    return i
            }
            return -1
        }

        function answerNo() {
            tryCompare(child("cpiw"), "opened", true)
            mouseClick(child("cpiwNo"))
            tryCompare(child("cpiw"), "visible", false)
        }

        function test_builtInTable() {
            open()
            answerNo()
            var headers = rows().filter(function(r) { return r.hasgroup }).map(function(r) { return r.name })
            compare(headers, ["Группа параметров A", "Группа параметров B", "Группа параметров C", "Группа параметров D",
                              "Группа параметров E", "Группа параметров F", "Группа параметров U"])
            compare(page.tableModel.count, 63)
            compare(rows().filter(function(r) { return !r.hasgroup && r.type === 1 }).length, 56)
            // No read: the defaults of the description.
            compare(row("Параметр A4").val, 3)
            compare(row("Параметр B5").val, 99)
            compare(row("Параметр U4").val, 100)
            compare(row("Параметр C0").val, 0)
            compare(row("Параметр B0").comment, "Минимальная уставка температуры")
            // The page read nothing and works over TCP at the found address.
            compare(RECORDER.requestCount, 0)
            compare(page.forwardUrl, "qrc:/ConfigDevSearch.qml")
        }

        // A double click on a row opens its editor once and leaves it open, wherever the
        // row lies under the editor, also when the editor is up before the second press
        // lands (a slow PC).
        function test_doubleClickOpensOnce_data() {
            var rows = []
            var at = [{ tag: "top", first: 0 }, { tag: "middle", first: 8 }, { tag: "low", first: 14 }]
            for (var i = 0; i < at.length; ++i) {
                rows.push({ tag: at[i].tag + ", quick", first: at[i].first, late: false })
                rows.push({ tag: at[i].tag + ", second press late", first: at[i].first, late: true })
            }
            var buttons = ["spinOk", "spinCancel"]
            for (var b = 0; b < buttons.length; ++b) {
                rows.push({ tag: "under " + buttons[b] + ", quick", under: buttons[b], late: false })
                rows.push({ tag: "under " + buttons[b] + ", second press late", under: buttons[b], late: true })
            }
            return rows
        }

        function test_doubleClickOpensOnce(data) {
            open()
            answerNo()
            var view = child("parameterList")
            var editor = child("inputSpinBox")
            var index = -1
            if (data.under !== undefined) {
                // The row that lies where the editor shows the button named: the editor's
                // place is found by opening it once.
                page.openEditor(rowIndex("Параметр A4"))
                tryCompare(editor, "opened", true)
                var button = child(data.under)
                var spot = button.mapToItem(view, button.width / 2, button.height / 2)
                child("spinCancel").clicked()
                tryCompare(editor, "visible", false)
                // A number row brought under that place.
                index = rowIndex("Параметр B3")
                view.positionViewAtIndex(index, ListView.Center)
                view.forceLayout()
                var row = view.itemAtIndex(index)
                view.contentY += row.mapToItem(view, 0, row.height / 2).y - spot.y
                view.forceLayout()
                compare(view.indexAt(spot.x + view.contentX, spot.y + view.contentY), index)
            } else {
                view.positionViewAtIndex(data.first, ListView.Beginning)
                view.forceLayout()
                // The number row in the middle of what shows.
                for (var i = data.first + 4; i < page.tableModel.count && index < 0; ++i) {
                    if (!page.tableModel.get(i).hasgroup && page.tableModel.get(i).type === 1)
                        index = i
                }
            }
            var delegate = view.itemAtIndex(index)
            verify(delegate, "row " + index)
            var spy = createTemporaryObject(spyComponent, test, { target: editor, signalName: "aboutToShow" })
            var x = data.under !== undefined ? spot.x - delegate.mapToItem(view, 0, 0).x : delegate.width / 4
            if (data.late) {
                var at = delegate.mapToItem(host.window.contentItem, x, delegate.height / 2)
                mousePress(host.window.contentItem, at.x, at.y)
                mouseRelease(host.window.contentItem, at.x, at.y)
                tryCompare(editor, "opened", true)
                POINTER.secondPress(host.window.contentItem, at.x, at.y)
                mouseRelease(host.window.contentItem, at.x, at.y)
            } else {
                mouseDoubleClickSequence(delegate, x, delegate.height / 2)
            }
            tryCompare(editor, "opened", true)
            // Once the editor takes presses again, it is still open on the row clicked.
            tryCompare(editor, "settling", false)
            verify(editor.opened)
            compare(spy.count, 1)
            compare(editor.varModel.name, page.tableModel.get(index).name)
            child("spinCancel").clicked()
            tryCompare(editor, "visible", false)
        }

        function test_editorBounds_data() {
            return [{ tag: "A0", name: "Параметр A0", from: 0, to: 3 },
                    { tag: "B1", name: "Параметр B1", from: 30, to: 255 },
                    { tag: "U7 ordered and cut to short", name: "Параметр U7", from: 0, to: 32767 }]
        }

        function test_editorBounds(data) {
            open()
            answerNo()
            compare(page.editorBounds(row(data.name)), { "from": data.from, "to": data.to })
        }

        function test_numberEditor_data() {
            // A number outside the range is never taken: the editor keeps its value, and stays
            // open with the reason until the user corrects it or cancels.
            return [{ tag: "typed above", name: "Параметр A2", typed: "99", stored: 0, refused: true },
                    { tag: "typed inside", name: "Параметр A2", typed: "17", stored: 17 },
                    { tag: "stepped above", name: "Параметр A0", start: 3, key: Qt.Key_Up, stored: 3 },
                    { tag: "stepped below", name: "Параметр B0", start: 15, key: Qt.Key_Down, stored: 15 },
                    { tag: "U7 typed above short", name: "Параметр U7", typed: "40000", stored: 0, refused: true },
                    { tag: "U7 typed", name: "Параметр U7", typed: "32767", stored: 32767 }]
        }

        function test_numberEditor(data) {
            open()
            answerNo()
            var at = rowIndex(data.name)
            if (data.start !== undefined)
                page.tableModel.setProperty(at, "val", data.start)
            page.openEditor(at)
            var editor = child("inputSpinBox")
            tryCompare(editor, "opened", true)
            compare(child("parameterList").currentIndex, at)
            var spin = child("spinBox")
            spin.forceActiveFocus()
            if (data.typed !== undefined) {
                spin.contentItem.selectAll()
                for (var i = 0; i < data.typed.length; i++)
                    keyClick(data.typed.charCodeAt(i))
            } else {
                keyClick(data.key)
            }
            child("spinOk").clicked()
            if (data.refused) {
                verify(editor.opened)
                verify(spin.refused)
                verify(/^Допустимо от -?\d+ до \d+$/.test(spin.reason), spin.reason)
                child("spinCancel").clicked()
                tryCompare(editor, "visible", false)
                // Cancelled, the refusal goes with the editor.
                page.openEditor(at)
                tryCompare(editor, "opened", true)
                compare(spin.contentItem.text, String(page.tableModel.get(at).val))
                verify(!spin.refused)
                child("spinCancel").clicked()
            }
            tryCompare(editor, "visible", false)
            compare(page.tableModel.get(at).val, data.stored)
            // Edits reach the data source only when applied.
            if (data.stored !== 0 && data.start === undefined)
                verify(DATA.variable(data.name).value !== data.stored)
            page.onApply()
            compare(DATA.variable(data.name).value, data.stored)
        }

        // The editor's OK pressed with the mouse, which takes the focus from the box first: a
        // number the box cannot take keeps the editor open with the reason under the box, and
        // the row keeps its value; a number it takes then closes it.
        // The text typed stays beside its reason; then any number the reason allows is taken,
        // the bounds it names too, or a step from the value kept.
        function test_numberEditorRefusesWhatItCannotTake_data() {
            return [{ tag: "1e9", typed: "1e9", reason: "Допустимо от 0 до 7", then: "0", taken: 0 },
                    { tag: "15", typed: "15", reason: "Допустимо от 0 до 7", then: "7", taken: 7 },
                    { tag: "a minus alone", typed: "-", reason: "Это не число", then: "5", taken: 5 },
                    { tag: "empty", typed: "", reason: "Введите число", then: "5", taken: 5 },
                    { tag: "hexadecimal", typed: "0x10", reason: "Это не число", then: "3", taken: 3 },
                    { tag: "a fraction", typed: "2,5", reason: "Нужно целое число", step: Qt.Key_Up, taken: 4 },
                    { tag: "English, 15", typed: "15", reason: "Allowed: from 0 to 7", lang: "en", then: "0", taken: 0 }]
        }

        function test_numberEditorRefusesWhatItCannotTake(data) {
            if (data.lang)
                INFO.applayTranslator(data.lang)
            open()
            answerNo()
            var at = rowIndex("Параметр A4")
            page.openEditor(at)
            var editor = child("inputSpinBox")
            tryCompare(editor, "opened", true)
            var spin = child("spinBox")
            mouseClick(spin.contentItem)
            tryVerify(function() { return spin.contentItem.activeFocus })
            spin.contentItem.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < data.typed.length; i++)
                keyClick(data.typed.charAt(i))
            mouseClick(child("spinOk"))
            wait(50)
            verify(editor.opened)
            var reason = child("spinReason")
            verify(reason.visible)
            compare(reason.text, data.reason)
            compare(spin.contentItem.text, data.typed)
            compare(page.tableModel.get(at).val, 3)
            // OK again without a new number keeps it open too, with the text as typed.
            mouseClick(child("spinOk"))
            verify(editor.opened)
            compare(spin.contentItem.text, data.typed)
            verify(reason.visible)
            // The box keeps the focus with the text as typed: a correction typed at once
            // goes into it, and a number it takes closes the editor on it.
            tryVerify(function() { return spin.contentItem.activeFocus }, 5000, "the box has the focus")
            if (data.step !== undefined) {
                keyClick(data.step)
            } else {
                spin.contentItem.selectAll()
                for (i = 0; i < data.then.length; i++)
                    keyClick(data.then.charAt(i))
            }
            verify(!reason.visible)
            compare(spin.contentItem.text, String(data.taken))
            mouseClick(child("spinOk"))
            tryCompare(editor, "visible", false)
            compare(page.tableModel.get(at).val, data.taken)
            // Opened again, it shows the row's value, nothing of the refusal.
            page.openEditor(at)
            tryCompare(editor, "opened", true)
            compare(spin.contentItem.text, String(data.taken))
            verify(!spin.refused)
            child("spinCancel").clicked()
            tryCompare(editor, "visible", false)
            INFO.applayTranslator("ru")
        }

        function test_headerOpensNothing() {
            open()
            answerNo()
            page.openEditor(0)
            compare(child("parameterList").currentIndex, -1)
            verify(!child("inputSpinBox").visible)
        }

        function test_readQuestion_data() {
            return [{ tag: "yes", answer: "yes", read: true }, { tag: "no", answer: "no", read: false },
                    { tag: "escape", answer: "escape", read: false }]
        }

        function test_readQuestion(data) {
            RECORDER.setRegisters(50004, [5])
            open()
            tryCompare(child("cpiw"), "opened", true)
            if (data.answer === "yes")
                mouseClick(child("cpiwYes"))
            else if (data.answer === "no")
                mouseClick(child("cpiwNo"))
            else
                keyClick(Qt.Key_Escape)
            tryCompare(child("cpiw"), "visible", false)
            if (!data.read) {
                compare(host.stackNames().pop(), "Parameters")
                compare(RECORDER.requestCount, 0)
                compare(row("Параметр A4").val, 3)
                return
            }
            compare(host.stackNames().pop(), "WaitMsg")
            tryCompare(host, "page", page, 5000)
            compare(row("Параметр A4").val, 5)
            compare(RECORDER.requests()[0].direction, "from")
        }

        function test_waitPageAfterDeviceExchange_data() {
            return [{ tag: "read", button: "buttonReadDevice" }, { tag: "write", button: "buttonSaveDevice" }]
        }

        function test_waitPageAfterDeviceExchange(data) {
            open()
            answerNo()
            RECORDER.hold = true
            mouseClick(child(data.button))
            compare(host.stackNames().pop(), "WaitMsg")
            tryCompare(host.stackView, "busy", false)
            RECORDER.finish(true)
            // The wait page stays for about a second, however fast the exchange was.
            var start = Date.now()
            tryCompare(host, "page", page, 5000)
            verify(Date.now() - start >= 900, "wait page left after " + (Date.now() - start) + " ms")
        }

        function test_failedExchangeShowsError_data() {
            return [{ tag: "read", button: "buttonReadDevice", detail: "Не удалось прочитать настройки из контроллера" },
                    { tag: "write", button: "buttonSaveDevice", detail: "Не удалось записать настройки в контроллер" }]
        }

        function test_failedExchangeShowsError(data) {
            open()
            answerNo()
            RECORDER.ok = false
            mouseClick(child(data.button))
            tryVerify(function() { return host.stackNames().pop() === "ErrorMsg" })
            var error = host.page
            compare(error.msgDetail, data.detail)
            compare(error.title, "Внимание")
            // The error page replaced the wait page.
            verify(host.stackNames().indexOf("WaitMsg") < 0)
            tryCompare(host.stackView, "busy", false)
            host.back()
            tryCompare(host, "page", page)
        }

        // A save the panel refuses, or leaves unanswered, on the way, over the Modbus link:
        // nothing goes out after that request, and the error page says which groups the panel
        // took, which not, and which it may have taken.
        function test_saveStopsOnTheWay_data() {
            var g = function (letters) {
                return letters.split("").map(function (l) { return "Группа параметров " + l }).join(", ")
            }
            var unconfirmed = "Не подтверждены (могли быть приняты): "
            return [
                { tag: "refused at the first", kind: "exception", at: "c350", sent: ["c350"],
                  detail: "Не записаны: " + g("ABCDEFU") + "." },
                { tag: "refused at a middle", kind: "exception", at: "c370", sent: ["c350", "c360", "c370"],
                  detail: "Записаны: " + g("ABCD") + ".\nНе записаны: " + g("EFU") + "." },
                { tag: "refused at the last", kind: "exception", at: "c380", sent: ["c350", "c360", "c370", "c380"],
                  detail: "Записаны: " + g("ABCDEF") + ".\nНе записаны: " + g("U") + "." },
                { tag: "unanswered at the first", kind: "silence", at: "c350", sent: ["c350"],
                  detail: unconfirmed + g("AB") + ".\nНе записаны: " + g("CDEFU") + "." },
                { tag: "unanswered at a middle", kind: "silence", at: "c370", sent: ["c350", "c360", "c370"],
                  detail: "Записаны: " + g("ABCD") + ".\n" + unconfirmed + g("EF") + ".\nНе записаны: " + g("U") + "." },
                { tag: "unanswered at the last", kind: "silence", at: "c380", sent: ["c350", "c360", "c370", "c380"],
                  detail: "Записаны: " + g("ABCDEF") + ".\n" + unconfirmed + g("U") + "." }
            ]
        }

        function test_saveStopsOnTheWay(data) {
            verify(LINK.start())
            LINK.useModbus()
            verify(LINK.clear())
            // The panel's registers lie from 50000 up.
            verify(LINK.command({ "cmd": "size", "size": 65536 }).ok)
            open({ "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0,
                                   "protocol": "RS485" } })
            answerNo()
            page.tableModel.setProperty(rowIndex("Параметр A0"), "val", 2)
            page.tableModel.setProperty(rowIndex("Параметр E1"), "val", 7)
            verify(LINK.fault({ "kind": data.kind, "code": 4, "prefix": "10" + data.at }))
            mouseClick(child("buttonSaveDevice"))
            tryVerify(function() { return host.stackNames().pop() === "ErrorMsg" }, 10000)
            compare(host.page.msgDetail, "Не удалось записать настройки в контроллер.\n" + data.detail
                    + "\nЗапишите настройки ещё раз или прочитайте их из контроллера.")
            verify(host.stackNames().indexOf("WaitMsg") < 0)
            var writes = LINK.requests().filter(function(adu) { return adu.substr(2, 2) === "10" })
                                        .map(function(adu) { return adu.substr(4, 4) })
            compare(writes, data.sent)
            compare(LINK.holding(50000, 1), [data.at === "c350" && data.kind === "exception" ? 0 : 2])
            // The defaults of group U reached the panel only where it took their request.
            compare(LINK.holding(50049, 1), [data.at === "c380" && data.kind === "silence" ? 10 : 0])
            tryCompare(host.stackView, "busy", false)
            host.back()
            tryCompare(host, "page", page)
        }

        function test_fileRoundTrip() {
            open()
            answerNo()
            var path = TOOLS.tempPath("pelno.vcfg")
            TOOLS.removeFile(path)
            page.tableModel.setProperty(rowIndex("Параметр B2"), "val", 44)
            TOOLS.fileAnswer = path
            mouseClick(child("buttonSaveFile"))
            // A file exchange needs no wait page once it has ended.
            tryCompare(host, "page", page)
            tryCompare(host.stackView, "busy", false)
            var saved = JSON.parse(TOOLS.readFile(path))
            compare(saved.length, 56)
            compare(saved[10], { "name": "Параметр B2", "group": "Группа параметров B", "value": "44" })

            // An unapplied edit is lost on a load; the file brings its value back.
            page.tableModel.setProperty(rowIndex("Параметр B2"), "val", 12)
            DATA.variable("Параметр B2").value = 1
            mouseClick(child("buttonReadFile"))
            tryCompare(host, "page", page)
            tryCompare(host.stackView, "busy", false)
            compare(row("Параметр B2").val, 44)

            // A cancelled dialog loses nothing the user set, and shows nothing.
            TOOLS.fileAnswer = ""
            page.tableModel.setProperty(rowIndex("Параметр B2"), "val", 12)
            mouseClick(child("buttonReadFile"))
            tryCompare(host, "page", page)
            compare(row("Параметр B2").val, 12)
            compare(RECORDER.requestCount, 0)
        }

        // A save or a read that fails shows the error page with the file's reason in place of
        // the wait page, and the list keeps its values: a damaged file brings none. A
        // cancelled dialog stays quiet (test_fileRoundTrip).
        function test_fileFailure_data() {
            var missing = TOOLS.tempPath("no-such-folder") + "/pelno.vcfg"
            var damaged = TOOLS.tempPath("pelno-damaged.vcfg")
            return [
                { tag: "save into a missing folder", button: "buttonSaveFile", answer: missing,
                  detail: "Не удалось сохранить файл " + missing + ": No such file or directory" },
                { tag: "read of no such file", button: "buttonReadFile", answer: missing,
                  detail: "Не удалось прочитать файл " + missing + ": No such file or directory" },
                { tag: "read of a damaged file", button: "buttonReadFile", answer: damaged,
                  content: '[{"name": "Параметр B2", "group": "Группа параметров B", "value": "9"',
                  detail: /^Не удалось разобрать файл .*pelno-damaged\.vcfg: .+/ }
            ]
        }

        function test_fileFailure(data) {
            open()
            answerNo()
            var before = row("Параметр B2").val
            if (data.content !== undefined)
                verify(TOOLS.writeFile(data.answer, data.content))
            TOOLS.fileAnswer = data.answer
            mouseClick(child(data.button))
            tryVerify(function() { return host.stackNames().pop() === "ErrorMsg" })
            var error = host.page
            compare([error.title, error.msgTitle], ["Внимание", "Ошибка"])
            if (typeof data.detail === "string")
                compare(error.msgDetail, data.detail)
            else
                verify(data.detail.test(error.msgDetail), error.msgDetail)
            verify(host.stackNames().indexOf("WaitMsg") < 0)
            tryCompare(host.stackView, "busy", false)
            host.back()
            tryCompare(host, "page", page)
            compare(row("Параметр B2").val, before)
        }

        function test_descriptionFile() {
            var path = TOOLS.tempPath("pelno-description.json")
            TOOLS.writeFile(path, JSON.stringify({ "data": [
                { "name": "x1", "group": "G1", "type": "short", "value": 1, "source": { "modbus": { "register": 10 } } },
                { "name": "x2", "group": "G2", "type": "bool", "value": 1, "source": { "modbus": { "register": 11 } } },
                { "name": "x3", "group": "G1", "type": "float", "value": 2.5, "decimal": 2, "source": { "modbus": { "register": 12 } } },
                { "name": "x4", "group": "", "type": "short", "value": 2,
                  "enumeration": [{ "value": 1, "text": "один" }, { "value": "2", "text": "два" }], "source": { "modbus": { "register": 14 } } }
            ] }))
            open({ "configFilePath": path })
            answerNo()
            var shown = rows().map(function(r) { return r.hasgroup ? "[" + r.name + "]" : r.name + " : " + page.getTextParams(r) })
            // In the data source's order (by group, then name); a variable without a group gets no header.
            compare(shown, ["x4 : два", "[G1]", "x1 : 1", "x3 : 2.50", "[G2]", "x2 : да"])
            compare(row("x2").val, true)
        }

        function test_valueText_data() {
            var e = [{ "value": 1, "text": "один" }, { "value": "2", "text": "два" }]
            return [{ tag: "integer", row: { type: 1, val: 42 }, text: "42" },
                    { tag: "fraction", row: { type: 2, val: 1.5, decimal: 3 }, text: "1.500" },
                    { tag: "no", row: { type: 0, val: 0 }, text: "нет" },
                    { tag: "false", row: { type: 0, val: false }, text: "нет" },
                    { tag: "yes for any other", row: { type: 0, val: 7 }, text: "да" },
                    { tag: "entry", row: { type: 3, val: 1, enumeration: e }, text: "один" },
                    { tag: "entry given as text", row: { type: 3, val: 2, enumeration: e }, text: "два" },
                    { tag: "no entry", row: { type: 3, val: 5, enumeration: e }, text: "" }]
        }

        function test_valueText(data) {
            open()
            answerNo()
            compare(page.getTextParams(data.row), data.text)
        }

        function test_unreadableDescription() {
            var path = TOOLS.tempPath("missing-description.json")
            TOOLS.removeFile(path)
            open({ "configFilePath": path })
            tryVerify(function() { return host.stackNames().pop() === "ErrorMsg" })
            compare(host.page.msgTitle, "Ошибка чтения файла")
            verify(host.page.msgDetail.length > 0)
            // Pushed over the table, which stays below with nothing in it.
            compare(host.stackNames().slice(-2), ["Parameters", "ErrorMsg"])
            tryCompare(host.stackView, "busy", false)
            host.back()
            tryVerify(function() { return host.stackNames().pop() === "Parameters" })
            page = host.page
            compare(page.tableModel.count, 0)
            verify(!child("cpiw").visible)
        }

        function test_badDescription_data() {
            return [{ tag: "not json", text: "{ data: [" }, { tag: "no data", text: '{"info": {}}' }]
        }

        function test_badDescription(data) {
            var path = TOOLS.tempPath("bad-description.json")
            TOOLS.writeFile(path, data.text)
            ignoreWarning(new RegExp("description file"))
            open({ "configFilePath": path })
            compare(host.stackNames().pop(), "Parameters")
            compare(page.tableModel.count, 0)
            wait(0)
            verify(!child("cpiw").visible)
        }

        function test_mobileVariant() {
            open({ "platformOs": "android" })
            answerNo()
            verify(!child("buttonSaveFile").visible)
            verify(!child("buttonReadFile").visible)
            compare(child("buttonSaveDevice").text, "Записать")
            compare(child("buttonReadDevice").text, "Прочитать")
            compare(child("parameterList").ScrollBar.vertical.policy, ScrollBar.AlwaysOff)
        }

        function test_forwardGoesToNewSearch() {
            open()
            answerNo()
            page.tableModel.setProperty(rowIndex("Параметр A1"), "val", 2)
            verify(host.forward())
            tryCompare(host.stackView, "busy", false)
            compare(host.page.currentUrl, "qrc:/ConfigDevSearch.qml")
            verify(host.stackNames().indexOf("Parameters") < 0)
            // Forward applied the list first.
            compare(DATA.variable("Параметр A1").value, 2)
        }

        function test_enteringClearsOtherSetsHooks() {
            JSL.isModifiedFile = function() { return true }
            JSL.writeToFile = function() {}
            host.stackView.clear()
            page = host.stackView.push("qrc:/Devices/Pelna/Parameters.qml", host.projectParams({}))
            host.activate(true)
            compare(JSL.isModifiedFile, null)
            compare(JSL.writeToFile, null)
            verify(host.closeWindow())
        }
    
        // A value set in the editor survives a visit to the settings and a file read whose
        // dialog the user cancels.
        function test_editSurvives_data() {
            return [
                { tag: "settings", how: "settings" },
                { tag: "read from file, cancelled", how: "cancel" }
            ]
        }

        function test_editSurvives(data) {
            open()
            answerNo()
            var at = rowIndex("Параметр A2")
            page.openEditor(at)
            var editor = child("inputSpinBox")
            tryCompare(editor, "opened", true)
            var spin = child("spinBox")
            spin.forceActiveFocus()
            spin.contentItem.selectAll()
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_7)
            mouseClick(child("spinOk"))
            tryCompare(editor, "visible", false)
            compare(row("Параметр A2").val, 17)
            if (data.how === "settings") {
                mouseClick(host.control("settingsButton"))
                tryVerify(function() { return host.page && host.page.currentUrl === "qrc:/Settings.qml" })
                tryCompare(host.stackView, "busy", false)
                verify(host.back())
            } else {
                TOOLS.fileAnswer = ""
                mouseClick(child("buttonReadFile"))
            }
            tryCompare(host, "page", page)
            tryCompare(host.stackView, "busy", false)
            compare(row("Параметр A2").val, 17)
            compare(DATA.variable("Параметр A2").value, 17)
        }
    }
}
