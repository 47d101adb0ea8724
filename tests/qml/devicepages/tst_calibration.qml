import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries

// The analog output calibration sets over DATA with the recording transport.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "Calibration"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost {} }

        readonly property var sets: ({
            "Lumo3": { hw: 259, start: "qrc:/Devices/Lumo3/CalibrationStart.qml", config: "Lumo3Config",
                       end: "CalibrationEnd", active: false,
                       startBlocks: [[0x100, [3, 1000, 1000]]] },
            "Lumo5": { hw: 261, start: "qrc:/Devices/Lumo5/CalibrationStart.qml", config: "Lumo5Config",
                       end: "CalibrationEnd", active: true,
                       startBlocks: [[0x100, [7, 1000, 1000, 1000]], [0x2101, [160]]] },
            "Bremo": { hw: 433, start: "qrc:/Devices/Bremo-1b1/CalibrationStart.qml", config: "BremoConfig",
                       end: "CalibrationEnd", active: true,
                       startBlocks: [[0x100, [3, 1000, 1000]], [0x2101, [160, 160]]] },
            "TestCal": { hw: 65534, start: "qrc:/Devices/TestCal/CalibrationStart.qml", config: "TestCalConfig",
                         end: "CalibrationEnd", active: false,
                         startBlocks: [[0x100, [15, 1000, 1000, 1000, 1000]]] }
        })

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function blocksOf(request) {
            return request.blocks.map(function(b) { return [b.register, b.words] })
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            host = createTemporaryObject(hostComponent, root)
        }

        function open(set, hw) {
            var page = host.openEntry(set.start, { "parameters": { "hwType": hw || set.hw } })
            // Forward acts once the entry page stands.
            tryVerify(function() { return !host.stackView.busy })
            RECORDER.clear()
            return page
        }

        function toConfig(set) {
            open(set)
            verify(host.forward())
            waitStack(base(["CalibrationStart", set.config]))
            RECORDER.clear()
            return host.page
        }

        function test_title_data() {
            return [
                { tag: "259", set: "Lumo3", hw: 259, title: "Калибровка Lumo-3" },
                { tag: "260", set: "Lumo3", hw: 260, title: "Калибровка Lumo-4" },
                { tag: "388", set: "Lumo3", hw: 388, title: "Калибровка Lumo-4NV" },
                { tag: "261", set: "Lumo5", hw: 261, title: "Калибровка Lumo-5" },
                { tag: "433", set: "Bremo", hw: 433, title: "Калибровка Bremo-1b1" },
                { tag: "4529", set: "Bremo", hw: 4529, title: "Калибровка Bremo-1b1-01" },
                { tag: "65534", set: "TestCal", hw: 65534, title: "Калибровка Тестера-Калибратора" }
            ]
        }

        // The entry clears what another set left in the hooks and keeps its own target.
        function test_title(data) {
            JSL.isModifiedFile = function() { return true }
            var page = open(sets[data.set], data.hw)
            compare(page.title, data.title)
            compare(page.forwardUrl.indexOf("qrc:/Devices/"), 0)
            compare(host.spmng.aborts, 1)
            compare(JSL.isModifiedFile, null)
            verify(host.closeWindow())
            compare(DATA.getTransport("modbus").port, "ttyQ0")
        }

        function test_start_data() {
            return Object.keys(sets).map(function(k) { return { tag: k, set: sets[k] } })
        }

        function test_start(data) {
            toConfig(data.set)
            // The start write again, after Back: the defaults whatever DATA held.
            DATA.variable(data.set.hw === 433 ? "10DAC_1" : "DAC_1").value = 950
            host.back()
            waitStack(base(["CalibrationStart"]))
            RECORDER.clear()
            verify(host.forward())
            waitStack(base(["CalibrationStart", data.set.config]))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(blocksOf(writes[0]), data.set.startBlocks)
            compare(RECORDER.log()[0], "modbus syncStop")
        }

        // What the data source makes of a typed voltage.
        function test_rounding_data() {
            return [
                { tag: "9.99", text: "9.99", value: 999 },
                { tag: "11", text: "11", value: 1100 },
                { tag: "9.95", text: "9.95", value: 995 },
                { tag: "10.03", text: "10.03", value: 1003 },
                { tag: "10.07", text: "10.07", value: 1007 },
                { tag: "4.95", text: "4.95", value: 495 },
                { tag: "10,5", text: "10,5", value: 1050 },
                { tag: "24", text: "24", value: 2400 }
            ]
        }

        function test_rounding(data) {
            var config = toConfig(sets.Bremo)
            config.dac1 = data.text
            verify(host.forward())
            waitStack(base(["CalibrationStart", "BremoConfig", "CalibrationEnd"]))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(blocksOf(writes[0]), [[0x101, [data.value, 1000]]])
        }

        function test_measure_data() {
            return [
                { tag: "Lumo3", set: sets.Lumo3, texts: ["10.07", "9.95"], blocks: [[0x101, [1007, 995]]],
                  next: "CalibrationEnd" },
                { tag: "TestCal", set: sets.TestCal, texts: ["9", "11", "10,5", "10.03"],
                  blocks: [[0x101, [900, 1100, 1050, 1003]]], next: "CalibrationEnd" },
                { tag: "Lumo5", set: sets.Lumo5, texts: ["9.99", "11", "10,5"],
                  blocks: [[0x101, [999, 1100, 1050]]], next: "Lumo5Config5V" }
            ]
        }

        function test_measure(data) {
            var config = toConfig(data.set)
            var fields = ["dac1", "dac2", "dac3", "dac4"]
            for (var i = 0; i < data.texts.length; ++i)
                config[fields[i]] = data.texts[i]
            verify(host.forward())
            var stack = ["CalibrationStart", data.set.config]
            if (data.next === "Lumo5Config5V")
                stack.push(data.next)
            else
                stack.push(data.next)
            waitStack(base(stack))
            compare(blocksOf(RECORDER.writes()[0]), data.blocks)
        }

        // Text that is no voltage of the field's range is never written.
        function test_refused_data() {
            return [
                { tag: "empty", text: "" },
                { tag: "half typed", text: "4" },
                { tag: "above", text: "12" },
                { tag: "three decimals", text: "9.999" },
                { tag: "no number", text: "1a" }
            ]
        }

        function test_refused(data) {
            var config = toConfig(sets.Lumo3)
            config.dac1 = data.text
            verify(host.forward())
            waitStack(base(["CalibrationStart", "Lumo3Config", "ErrorMsg"]))
            compare(host.page.msgDetail, "Проверьте введённые значения")
            compare(RECORDER.writes().length, 0)
            compare(DATA.variable("DAC_1").value, 1000)
            host.back()
            waitStack(base(["CalibrationStart", "Lumo3Config"]))
            compare(host.page.dac1, data.text)
        }

        // A voltage typed and refused holds Forward with the output named, on each set's
        // measurement page; nothing is written, and the mended voltage is.
        function test_typedRefusalNamed_data() {
            return [{ tag: "Lumo3", set: "Lumo3", text: "12", reason: "Допустимо от 9 до 11" },
                    { tag: "Lumo5", set: "Lumo5", text: "9,999", reason: "Знаков после запятой — не больше 2" },
                    { tag: "Bremo", set: "Bremo", text: "abc", reason: "Это не число" },
                    { tag: "TestCal", set: "TestCal", text: "", reason: "Введите число" }]
        }

        function test_typedRefusalNamed(data) {
            var set = sets[data.set]
            var config = toConfig(set)
            var field = config.rows[0].field
            mouseClick(field)
            tryVerify(function () { return field.activeFocus })
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < data.text.length; ++i)
                keyClick(data.text.charAt(i))
            verify(host.forward())
            var told = Entries.shown
            verify(told !== null, "held back")
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>" + config.rows[0].label + "</b>: «" + data.text + "» — " + data.reason) >= 0,
                   told.text)
            waitStack(base(["CalibrationStart", set.config]))
            compare(RECORDER.writes().length, 0)
            told.close()
            tryVerify(function () { return Entries.shown === null })
            field.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick("9")
            verify(host.forward())
            tryVerify(function () { return RECORDER.writes().length > 0 })
            verify(Entries.shown === null)
        }

        function test_failedWriteKeepsTheTypedValues() {
            var config = toConfig(sets.Lumo3)
            config.dac1 = "9.5"
            RECORDER.ok = false
            verify(host.forward())
            waitStack(base(["CalibrationStart", "Lumo3Config", "ErrorMsg"]))
            compare(host.page.msgDetail, "Не удалось записать параметры для калибровки")
            host.back()
            waitStack(base(["CalibrationStart", "Lumo3Config"]))
            compare(host.page.dac1, "9.5")
        }

        function toEnd(set) {
            var config = toConfig(set)
            verify(host.forward())
            if (set === sets.Lumo5) {
                waitStack(base(["CalibrationStart", "Lumo5Config", "Lumo5Config5V"]))
                verify(host.forward())
                waitStack(base(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd"]))
            } else {
                waitStack(base(["CalibrationStart", set.config, "CalibrationEnd"]))
            }
            RECORDER.clear()
            return host.page
        }

        // A passive end writes nothing; an active one switches calibration off first.
        function test_end_data() {
            return [
                { tag: "Lumo3 forward", set: sets.Lumo3, back: false, writes: 0,
                  stack: base(["CalibrationStart", "Lumo3Config", "ConfigDevSearch"]) },
                { tag: "Lumo3 back", set: sets.Lumo3, back: true, writes: 0, stack: base(["CalibrationStart"]) },
                { tag: "TestCal forward", set: sets.TestCal, back: false, writes: 0,
                  stack: base(["CalibrationStart", "TestCalConfig", "ConfigDevSearch"]) },
                { tag: "Lumo5 forward", set: sets.Lumo5, back: false, writes: 1, stack: ["Home", "ConfigDevSearch"] },
                { tag: "Lumo5 back", set: sets.Lumo5, back: true, writes: 1, stack: base(["CalibrationStart"]) },
                { tag: "Bremo forward", set: sets.Bremo, back: false, writes: 1, stack: ["Home", "ConfigDevSearch"] },
                { tag: "Bremo back", set: sets.Bremo, back: true, writes: 1, stack: base(["CalibrationStart"]) }
            ]
        }

        function test_end(data) {
            var end = toEnd(data.set)
            verify(data.back ? host.back() : host.forward())
            // A passive end's new search leaves the outputs driven: it asks first.
            if (!data.set.active && !data.back) {
                tryCompare(end.leaveQuestion, "opened", true)
                end.leaveQuestion.standardButton(Dialog.Yes).clicked()
            }
            waitStack(data.stack)
            var writes = RECORDER.writes()
            compare(writes.length, data.writes)
            if (data.writes)
                compare(blocksOf(writes[0]), [[0x100, [0]]])
        }

        readonly property string activeWarning: "Выходы устройства остаются в режиме калибровки и выдают напряжение. Калибровка завершается на её последней странице: любая из кнопок этой страницы выключает режим калибровки. Иначе напряжение с выходов снимет только отключение питания устройства."
        readonly property string passiveWarning: "Выходы устройства остаются в режиме калибровки и выдают напряжение. Эта программа не выключает режим калибровки этого устройства: напряжение с выходов снимет отключение его питания."

        // The passive end's "Новый поиск" leaves the outputs driven: the user is told how it
        // ends, and stays or goes on. Nothing is written either way.
        function test_newSearchTells_data() {
            return [ { tag: "Lumo3", set: sets.Lumo3 }, { tag: "TestCal", set: sets.TestCal } ]
        }

        function test_newSearchTells(data) {
            var end = toEnd(data.set)
            var stack = host.stackNames()
            verify(host.forward())
            var question = end.leaveQuestion
            tryCompare(question, "opened", true)
            compare(question.text, passiveWarning + "<br><br>Покинуть калибровку?")
            question.standardButton(Dialog.No).clicked()
            tryCompare(question, "visible", false)
            compare(host.stackNames(), stack)
            verify(host.forward())
            tryCompare(question, "opened", true)
            question.standardButton(Dialog.Yes).clicked()
            waitStack(base(["CalibrationStart", data.set.config, "ConfigDevSearch"]))
            compare(RECORDER.writes().length, 0)
        }

        // Back from a measurement page: the start page says the outputs stay driven, and
        // leaving the set from there asks first.
        function test_backTells_data() {
            return Object.keys(sets).map(function(k) { return { tag: k, set: sets[k] } })
        }

        function test_backTells(data) {
            var start = open(data.set)
            var note = findChild(start, "drivenNote")
            verify(!note.visible)
            verify(host.forward())
            waitStack(base(["CalibrationStart", data.set.config]))
            RECORDER.clear()
            host.back()
            waitStack(base(["CalibrationStart"]))
            verify(note.visible)
            compare(note.text, data.set.active ? activeWarning : passiveWarning)
            host.back()
            tryCompare(start.leaveQuestion, "opened", true)
            start.leaveQuestion.standardButton(Dialog.No).clicked()
            tryCompare(start.leaveQuestion, "visible", false)
            compare(host.stackNames(), base(["CalibrationStart"]))
            host.back()
            tryCompare(start.leaveQuestion, "opened", true)
            start.leaveQuestion.standardButton(Dialog.Yes).clicked()
            waitStack(base([]))
            compare(RECORDER.writes().length, 0)
        }

        // Closing the window while a calibration drives the outputs asks first, with what
        // stays and how it ends; No keeps the window, Yes ends the program, writing nothing.
        function test_closeAsks_data() {
            return [
                { tag: "Bremo measurement", set: sets.Bremo, at: "config" },
                { tag: "Lumo3 measurement", set: sets.Lumo3, at: "config" },
                { tag: "TestCal measurement", set: sets.TestCal, at: "config" },
                { tag: "Lumo5 5 V measurement", set: sets.Lumo5, at: "config5v" },
                { tag: "Bremo end", set: sets.Bremo, at: "end" },
                { tag: "TestCal end", set: sets.TestCal, at: "end" },
                { tag: "Lumo5 start, back from measurement", set: sets.Lumo5, at: "start" },
                { tag: "Lumo3 error over measurement", set: sets.Lumo3, at: "error" },
                { tag: "Bremo start, nothing driven", set: sets.Bremo, at: "fresh", quiet: true },
                { tag: "Bremo start, calibration ended", set: sets.Bremo, at: "ended", quiet: true }
            ]
        }

        function test_closeAsks(data) {
            if (data.at === "fresh") {
                open(data.set)
            } else if (data.at === "end" || data.at === "ended") {
                toEnd(data.set)
                if (data.at === "ended") {
                    verify(host.back())
                    waitStack(base(["CalibrationStart"]))
                }
            } else {
                toConfig(data.set)
                if (data.at === "config5v") {
                    verify(host.forward())
                    waitStack(base(["CalibrationStart", "Lumo5Config", "Lumo5Config5V"]))
                } else if (data.at === "start") {
                    host.back()
                    waitStack(base(["CalibrationStart"]))
                } else if (data.at === "error") {
                    RECORDER.ok = false
                    verify(host.forward())
                    waitStack(base(["CalibrationStart", data.set.config, "ErrorMsg"]))
                }
            }
            RECORDER.clear()
            if (data.quiet) {
                verify(host.closeWindow())
                return
            }
            var box = host.dialog("closeWarningDlg")
            verify(!host.closeWindow())
            tryCompare(box, "opened", true)
            compare(box.text, (data.set.active ? activeWarning : passiveWarning) + "<br><br>Закрыть программу?")
            box.standardButton(Dialog.No).clicked()
            tryCompare(box, "visible", false)
            verify(host.window.visible)
            compare(host.quits, 0)
            verify(!host.closeWindow())
            tryCompare(box, "opened", true)
            box.standardButton(Dialog.Yes).clicked()
            tryCompare(host, "quits", 1)
            compare(RECORDER.writes().length, 0)
        }

        function test_lumo5Chain() {
            toConfig(sets.Lumo5)
            RECORDER.hold = true
            verify(host.forward())
            waitStack(base(["CalibrationStart", "Lumo5Config", "WaitMsg"]))
            compare(host.page.text, "Запись настроек в контроллер")
            RECORDER.finish(true)
            waitStack(base(["CalibrationStart", "Lumo5Config", "WaitMsg"]))
            compare(host.page.text, "Калибровка выхода 3 в режиме 5 вольт")
            RECORDER.finish(true)
            waitStack(base(["CalibrationStart", "Lumo5Config", "Lumo5Config5V"]))
            var writes = RECORDER.writes()
            compare(writes.length, 2)
            compare(blocksOf(writes[1]), [[0x2101, [161]], [0x2103, [500]]])
            RECORDER.hold = false
            RECORDER.clear()
            host.page.dac3 = "4.95"
            verify(host.forward())
            waitStack(base(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd"]))
            compare(blocksOf(RECORDER.writes()[0]), [[0x2103, [495]]])
        }

        // Output 3's range is written behind the wait page, with the error page on failure.
        function test_lumo5Range_data() {
            return [ { tag: "written", ok: true }, { tag: "failed", ok: false } ]
        }

        function test_lumo5Range(data) {
            var end = toEnd(sets.Lumo5)
            var box = findChild(end, "voltMode")
            RECORDER.ok = data.ok
            box.activated(1)
            var stack = ["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd"]
            waitStack(base(data.ok ? stack : stack.concat(["ErrorMsg"])))
            compare(blocksOf(RECORDER.writes()[0]), [[0x2101, [160]]])
        }

        function test_bremoRange_data() {
            return [
                { tag: "0-10", index: 0, code: 160, pair: [0x101, 1000], text: "10" },
                { tag: "0-5", index: 1, code: 161, pair: [0x2103, 500], text: "5" },
                { tag: "0-24", index: 2, code: 162, pair: [0x2105, 2400], text: "24" }
            ]
        }

        function test_bremoRange(data) {
            var start = open(sets.Bremo)
            var box = findChild(start, "voltMode")
            var prefix = String(data.pair[1] / 100)
            DATA.variable(prefix + "DAC_1").value = 777
            // The row already shown resets its pair too.
            box.currentIndex = data.index
            box.activated(data.index)
            compare(DATA.variable("mode_2").value, data.code)
            compare(DATA.variable(prefix + "DAC_1").value, data.pair[1])
            verify(host.forward())
            waitStack(base(["CalibrationStart", "BremoConfig"]))
            // Register by register: out, both range codes and the chosen pair at its default.
            var written = {}
            RECORDER.writes()[0].blocks.forEach(function(b) {
                for (var i = 0; i < b.words.length; ++i)
                    written[b.register + i] = b.words[i]
            })
            var expected = {}
            expected[0x100] = 3
            expected[0x2101] = data.code
            expected[0x2102] = data.code
            expected[data.pair[0]] = data.pair[1]
            expected[data.pair[0] + 1] = data.pair[1]
            compare(written, expected)
            compare(host.page.dac1, data.text)
            RECORDER.clear()
            host.page.dac1 = "4.5"
            host.page.dac2 = "25"
            verify(host.forward())
            waitStack(base(["CalibrationStart", "BremoConfig", "CalibrationEnd"]))
            compare(blocksOf(RECORDER.writes()[0]), [[data.pair[0], [450, 2500]]])
        }

        function findChild(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
    }

    // Lumo-5 over the Modbus link, against the simulated device.
    TestCase {
        id: wire
        name: "CalibrationWire"
        when: windowShown

        property var host

        Component { id: wireHost; DeviceHost {} }

        function cleanup() {
            LINK.stop()
            LINK.useRecorder()
            DATA.clear()
        }

        function reach(names) {
            var stack = ["Home", "ConfigDevSearch", "LoadProject"].concat(names)
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(stack) },
                      10000, JSON.stringify(host.stackNames()))
        }

        function toEnd() {
            verify(LINK.start())
            // The page reads the module as it opens: one retry, as in the program.
            LINK.useModbus(150, 1)
            verify(LINK.clear())
            host = createTemporaryObject(wireHost, root)
            host.openEntry("qrc:/Devices/Lumo5/CalibrationStart.qml", {
                "parameters": { "hwType": 261 },
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
            reach(["CalibrationStart"])
            verify(host.forward())
            reach(["CalibrationStart", "Lumo5Config"])
            verify(host.forward())
            reach(["CalibrationStart", "Lumo5Config", "Lumo5Config5V"])
            verify(host.forward())
            reach(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd"])
            compare(LINK.block(0x2101, 1), [161])
            return host.page
        }

        // The device refuses output 3's range: the list shows again the range the device
        // holds and says the choice was not written, and the calibration ends only once the
        // device has confirmed that range with the end.
        function test_refusedRange() {
            var end = toEnd()
            var box = test.findChild(end, "voltMode")
            verify(LINK.fault({ "kind": "exception", "code": 4, "prefix": "472101" }))
            box.currentIndex = 1
            box.activated(1)
            reach(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd", "ErrorMsg"])
            compare(host.page.msgDetail, "Не удалось записать режим «Напряжение 0-10 Вольт» выхода 3. Выход 3 остаётся в режиме «Напряжение 0-5 Вольт»: он будет записан ещё раз при завершении калибровки.")
            host.back()
            reach(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd"])
            compare(box.currentIndex, 0)
            compare(box.currentText, "Напряжение 0-5 Вольт")
            var note = test.findChild(end, "modeRefused")
            verify(note.visible)
            compare(note.text, "Режим «Напряжение 0-10 Вольт» не записан. Выход 3 остаётся в режиме «Напряжение 0-5 Вольт».")
            compare(DATA.variable("mode_3").value, 161)
            compare(LINK.block(0x2101, 1), [161])

            // The end that fails is no success: the page stays, and the range is written again
            // with it when it goes through.
            verify(LINK.clear())
            verify(LINK.fault({ "kind": "exception", "code": 4, "prefix": "470100" }))
            verify(host.forward())
            reach(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd", "ErrorMsg"])
            host.back()
            reach(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd"])
            verify(LINK.clear())
            verify(host.forward())
            tryVerify(function() { return !host.stackView.busy
                                          && JSON.stringify(host.stackNames()) === JSON.stringify(["Home", "ConfigDevSearch"]) },
                      10000, JSON.stringify(host.stackNames()))
            var writes = LINK.requests().filter(function(adu) { return adu.substr(2, 2) === "47" })
                                        .map(function(adu) { return adu.substr(4, 4) })
            compare(writes.sort(), ["0100", "2101"])
            compare(LINK.block(0x2101, 1), [161])
            compare(LINK.block(0x100, 1), [0])
        }

        // A range the device takes moves the list and the device together; the end then
        // writes out alone.
        function test_takenRange() {
            var end = toEnd()
            var box = test.findChild(end, "voltMode")
            box.currentIndex = 1
            box.activated(1)
            tryVerify(function() { return LINK.block(0x2101, 1)[0] === 160 }, 10000)
            reach(["CalibrationStart", "Lumo5Config", "Lumo5Config5V", "CalibrationEnd"])
            verify(!test.findChild(end, "modeRefused").visible)
            verify(LINK.clear())
            verify(host.forward())
            tryVerify(function() { return !host.stackView.busy
                                          && JSON.stringify(host.stackNames()) === JSON.stringify(["Home", "ConfigDevSearch"]) },
                      10000, JSON.stringify(host.stackNames()))
            var writes = LINK.requests().filter(function(adu) { return adu.substr(2, 2) === "47" })
            compare(writes.length, 1)
            compare(LINK.block(0x2101, 1), [160])
        }
    }
}
