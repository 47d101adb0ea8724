import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

// The Selmo input detail, input test and output test pages, reached from the configuration.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "SelmoWizard"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost {} }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject", "SelmoConfig"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            JSL_Selmo.io.deviceHash = undefined
            JSL_Selmo.io.fileHash = undefined
            // Inputs: voltage, current, resistance, discrete, counter, frequency, discrete, voltage.
            RECORDER.setRegisters(0x0010, [1, 2, 3, 4, 5, 6, 4, 1])
            RECORDER.setRegisters(0x0020, [0, 0, 0, 0, 0, 0, 0, 0])
            host = createTemporaryObject(hostComponent, root)
            host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml", { "parameters": { "hwType": 4145 } })
            tryVerify(function() { return RECORDER.requestCount > 0 })
            waitStack(base([]))
            RECORDER.clear()
        }

        function toDetail() {
            verify(host.forward())
            waitStack(base(["SelmoConfigDetail"]))
            return host.page
        }

        function toTest() {
            toDetail()
            verify(host.forward())
            waitStack(base(["SelmoConfigDetail", "SelmoTest"]))
            return host.page
        }

        function toOut() {
            toTest()
            verify(host.forward())
            waitStack(base(["SelmoConfigDetail", "SelmoTest", "SelmoTestOut"]))
            return host.page
        }

        function rowItem(page, index) {
            var list = page.listView
            list.positionViewAtIndex(index, ListView.Contain)
            return list.itemAtIndex(index)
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

        function test_uiHelper_data() {
            return [
                { tag: "0", type: 0, sub: 0, enabled: false, overlay: false, min: 0, max: 10000, kf: true },
                { tag: "1", type: 1, sub: 0, enabled: true, overlay: false, min: 0, max: 10, kf: true },
                { tag: "2", type: 2, sub: 0, enabled: true, overlay: false, min: 0, max: 20, kf: true },
                { tag: "3/0", type: 3, sub: 0, enabled: true, overlay: false, min: 0, max: 10000, kf: true },
                { tag: "3/1", type: 3, sub: 1, enabled: false, overlay: true, min: 0, max: 10000, kf: true },
                { tag: "4", type: 4, sub: 0, enabled: false, overlay: true, min: undefined, max: undefined, kf: true },
                { tag: "5", type: 5, sub: 0, enabled: false, overlay: true, min: undefined, max: undefined, kf: false },
                { tag: "7", type: 7, sub: 0, enabled: false, overlay: true, min: undefined, max: undefined, kf: true },
                { tag: "9", type: 9, sub: 0, enabled: false, overlay: true, min: undefined, max: undefined, kf: false }
            ]
        }

        function test_uiHelper(data) {
            var r = toDetail().uiHelper(data.type, data.sub)
            compare([r.X0.enabled, r.X1.enabled, r.Y0.enabled, r.Y1.enabled],
                    [data.enabled, data.enabled, data.enabled, data.enabled])
            compare(r.overlay, data.overlay)
            compare(r.min, data.min)
            compare(r.max, data.max)
            compare(r.kfVisible, data.kf)
        }

        // Typed bounds: input bounds within the type's range, output bounds free. A bound the
        // field cannot take is refused with its reason and leaves the stored one as it was.
        function test_commit_data() {
            return [
                { tag: "X1 of a voltage input", row: 0, field: "X1", text: "25", refused: "Допустимо от 0 до 10" },
                { tag: "X1 of a voltage input, 1e9", row: 0, field: "X1", text: "1e9", refused: "Допустимо от 0 до 10" },
                { tag: "X1 of a voltage input, 7.25", row: 0, field: "X1", text: "7.25", stored: 7.25 },
                { tag: "X0 of a current input", row: 1, field: "X0", text: "-3", refused: "Допустимо от 0 до 20" },
                { tag: "X1 of a current input", row: 1, field: "X1", text: "25", refused: "Допустимо от 0 до 20" },
                { tag: "X1 of a current input, 20", row: 1, field: "X1", text: "20", stored: 20 },
                { tag: "Y0 negative", row: 0, field: "Y0", text: "-40", stored: -40 },
                { tag: "Y1 large", row: 0, field: "Y1", text: "12345.5", stored: 12345.5 }
            ]
        }

        function test_commit(data) {
            var detail = toDetail()
            var row = rowItem(detail, data.row)
            var field = findChild(row, "field" + data.field)
            verify(field)
            var before = detail.tableModel.get(data.row)[data.field]
            field.text = data.text
            field.editingFinished()
            var stored = data.refused !== undefined ? before : data.stored
            compare(detail.tableModel.get(data.row)[data.field], stored)
            compare(field.text, data.refused !== undefined ? data.text : String(data.stored))
            compare(field.refused, data.refused !== undefined)
            if (data.refused !== undefined)
                compare(field.reason, data.refused)
            detail.onApply()
            compare(DATA.variable(data.field + "_" + (data.row + 1)).value, stored)
        }

        function test_display() {
            DATA.variable("Y1_1").value = 1.234567
            var detail = toDetail()
            compare(findChild(rowItem(detail, 0), "fieldY1").text, "1.2346")
            // A discrete input shows no bounds; a counter no filter either.
            compare(findChild(rowItem(detail, 3), "fieldX0").text, "")
            verify(!findChild(rowItem(detail, 3), "fieldX0").enabled)
            compare(findChild(rowItem(detail, 4), "filterLimits").text, "")
        }

        // The comments take the room the window has: a wide window shows every column
        // whole with no sideways bar, a small one scrolls sideways and nothing else.
        function test_commentsFitTheView_data() {
            return [{ tag: "1920x1080", w: 1920, h: 1080, scrolls: false },
                    { tag: "800x600", w: 800, h: 600, scrolls: true }]
        }

        function test_commentsFitTheView(data) {
            var detail = toDetail()
            host.window.width = data.w
            host.window.height = data.h
            var list = detail.listView
            tryVerify(function() { return Math.abs(list.width - (data.w - 2 - 40)) < 1 }, 5000, "view " + list.width)
            waitForItemPolished(rowItem(detail, 0))
            var bar = findChild(list, "horizontalBar")
            verify(bar)
            compare(bar.visible, data.scrolls)
            var comment = findChild(rowItem(detail, 0), "comment")
            var right = comment.mapToItem(list.contentItem, comment.width, 0).x
            if (data.scrolls) {
                verify(list.contentWidth > list.width)
                verify(comment.width >= 160, "a short comment still fits: " + comment.width)
            } else {
                compare(list.contentWidth, list.width)
                verify(right <= list.width, "the comment ends at " + right + " in a view of " + list.width)
                verify(comment.width > 600, "the comment takes the room there is: " + comment.width)
            }
        }

        function test_forwardUnchangedGoesStraightOn() {
            toTest()
            compare(RECORDER.writes().length, 0)
        }

        function test_forwardChangedWritesThenTests() {
            var detail = toDetail()
            detail.tableModel.setProperty(2, "KF", 77)
            verify(host.forward())
            waitStack(base(["SelmoConfigDetail", "SelmoTest"]))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].names.length, 61)
            compare(RECORDER.registers(0x000A, 1), [77])
            verify(!JSL_Selmo.isModifiedDevice())
        }

        function test_forwardWriteFails_data() {
            return [ { tag: "no answer", inCall: false }, { tag: "no port", inCall: true } ]
        }

        function test_forwardWriteFails(data) {
            var detail = toDetail()
            detail.tableModel.setProperty(2, "KF", 77)
            RECORDER.ok = false
            RECORDER.endInCall = data.inCall
            verify(host.forward())
            waitStack(base(["SelmoConfigDetail", "ErrorMsg"]))
            host.back()
            waitStack(base(["SelmoConfigDetail"]))
            compare(host.page.tableModel.get(2).KF, 77)
        }

        function test_status_data() {
            return [
                { tag: "0", st: 0, text: "Ok" },
                { tag: "0x02", st: 0x02, text: "Ok" },
                { tag: "0x40", st: 0x40, text: "Ok" },
                { tag: "0x21", st: 0x21, text: "обрыв датчика, превышение макс. порога" },
                { tag: "0xA0", st: 0xA0, text: "превышение макс. порога" },
                { tag: "0x91", st: 0x91, text: "обрыв датчика, ошибка преобразования, значение ниже мин. порога" }
            ]
        }

        function test_status(data) {
            compare(toTest().getStatus(data.st), data.text)
        }

        function test_liveInputs() {
            var page = toTest()
            compare(RECORDER.polled().length, 8 + 8 + 6 + 8)
            RECORDER.setFloat(0x0300, 3.14159)
            RECORDER.setRegisters(0x00F8, [0, 12])
            RECORDER.setRegisters(0x00C0, [0x21])
            RECORDER.poll()
            var row0 = rowItem(page, 0)
            tryCompare(findChild(row0, "scaled"), "text", "3.1416")
            compare(findChild(row0, "state").text, "обрыв датчика, превышение макс. порога")
            var row4 = rowItem(page, 4)
            compare(findChild(row4, "measured").text, "12")
            compare(findChild(row4, "scaled").text, "")
            verify(findChild(row4, "counterResetBtn").visible)
            verify(!findChild(row0, "counterResetBtn").visible)
            RECORDER.clear()
            mouseClick(findChild(row4, "counterResetBtn"))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].names, ["Counter_5"])
            compare(writes[0].blocks[0].register, 0x00F8)
            compare(writes[0].blocks[0].words, [0, 0])
        }

        function test_saveFilters() {
            var page = toTest()
            var field = findChild(rowItem(page, 7), "inputFilter")
            field.text = "500"
            field.editingFinished()
            RECORDER.clear()
            mouseClick(page.saveButton)
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].blocks[0].register, 0x0008)
            compare(writes[0].blocks[0].words, [0, 0, 0, 0, 0, 0, 0, 500])
            // Written beside the check of the module's state: still counted as changed.
            verify(JSL_Selmo.isModifiedDevice())
        }

        function test_backFromTestStopsReading() {
            toTest()
            host.back()
            waitStack(base(["SelmoConfigDetail"]))
            compare(RECORDER.polled(), [])
        }

        function test_updateOut_data() {
            return [
                { tag: "0x15", v: 0x15, on: [true, false, true, false, true] },
                { tag: "0xE0", v: 0xE0, on: [false, false, false, false, false] },
                { tag: "5", v: 5, on: [true, false, true, false, false] },
                { tag: "32", v: 32, on: [false, false, false, false, false] },
                { tag: "-1", v: -1, on: [true, true, true, true, true] }
            ]
        }

        function test_updateOut(data) {
            var page = toOut()
            RECORDER.clear()
            RECORDER.setRegisters(0x0001, [data.v & 0xFFFF])
            RECORDER.poll()
            compare([page.out1.checked, page.out2.checked, page.out3.checked, page.out4.checked,
                     page.out5.checked], data.on)
            compare(RECORDER.writes().length, 0)
        }

        function test_outputSwitchWritesItsOwn() {
            var page = toOut()
            compare(RECORDER.polled(), ["OutState"])
            RECORDER.clear()
            mouseClick(page.out2)
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].names, ["Out_2"])
            compare(writes[0].blocks[0].register, 0x012D)
            compare(writes[0].blocks[0].words, [1])
        }

        function test_analogOutput_data() {
            return [
                { tag: "10", text: "10", writes: true },
                { tag: "05.50", text: "05.50", writes: true, shown: "5.5" },
                { tag: "10.5", text: "10.5", writes: false },
                { tag: "-1", text: "-1", writes: false },
                { tag: "3.456", text: "3.456", writes: false }
            ]
        }

        function test_analogOutput(data) {
            var page = toOut()
            RECORDER.clear()
            // Set whole: typed, the validator would hold back the key that spoils the text.
            page.aout1.text = data.text
            page.aout1.forceActiveFocus()
            keyClick(Qt.Key_Return)
            var writes = RECORDER.writes()
            compare(writes.length, data.writes ? 1 : 0)
            if (!data.writes)
                return
            compare(writes[0].names, ["AOut_1"])
            compare(page.aout1.text, data.shown || data.text)
            compare(DATA.variable("AOut_1").value, parseFloat(data.text))
        }

        function test_outForwardLeavesTheSearch() {
            toOut()
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch"])
            compare(RECORDER.polled(), [])
            // The state word no longer reaches a page that is gone.
            RECORDER.setRegisters(0x0001, [7])
            DATA.syncFrom("modbus", ["OutState"])
            RECORDER.poll()
            compare(DATA.variable("OutState").value, 7)
        }

        function test_outBackReadsTheInputsAgain() {
            toOut()
            host.back()
            waitStack(base(["SelmoConfigDetail", "SelmoTest"]))
            compare(RECORDER.polled().indexOf("OutState"), -1)
            verify(RECORDER.polled().indexOf("ScaleValue_1") >= 0)
        }
    }

    // The output test page over the real Modbus transport and the simulated module on a pty:
    // a switch or a voltage the module refuses is told, and shows what the module holds.
    TestCase {
        id: wire
        name: "SelmoWire"
        when: windowShown

        property var host

        Component { id: wireHost; DeviceHost {} }

        function cleanup() {
            LINK.stop()
            LINK.useRecorder()
            DATA.clear()
            TOOLS.setLanguage("ru")
        }

        // A voltage typed with the user's decimal separator, or a point: the module holds it
        // (7.5 V is the float 0x40f00000).
        function test_voltageSeparators_data() {
            return [
                { tag: "Russian, comma", lang: "ru", text: "7,5" },
                { tag: "Russian, comma before three digits", lang: "ru", text: "7,500" },
                { tag: "Russian, point", lang: "ru", text: "7.5" },
                { tag: "English, point", lang: "en", text: "7.5" },
                { tag: "English, comma", lang: "en", text: "7,5" }
            ]
        }

        function test_voltageSeparators(data) {
            TOOLS.setLanguage(data.lang)
            var page = toOut()
            page.aout1.forceActiveFocus()
            page.aout1.selectAll()
            for (var i = 0; i < data.text.length; ++i)
                keyClick(data.text.charAt(i))
            keyClick(Qt.Key_Return)
            tryVerify(function() { return LINK.holding(0x0140, 2).join() === [0x40f0, 0].join() }, 10000,
                      LINK.holding(0x0140, 2).join())
            compare(page.aout1.text, "7.5")
            verify(!page.linkStatus.visible)
        }

        function reach(name) {
            tryVerify(function() { return host.stackNames().indexOf(name) >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0
                                          && !host.stackView.busy }, 10000, JSON.stringify(host.stackNames()))
        }

        function toOut() {
            verify(LINK.start())
            // The page reads the module as it opens: one retry, as in the program.
            LINK.useModbus(150, 1)
            JSL_Selmo.io.deviceHash = undefined
            // Output 1 on; the first analog output holds 2.5 V.
            verify(LINK.setHolding(0x0001, [0x01]))
            verify(LINK.setHolding(0x0140, [0x4020, 0x0000]))
            host = createTemporaryObject(wireHost, root)
            host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml", {
                "parameters": { "hwType": 4145 },
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
            reach("SelmoConfig")
            verify(host.forward())
            reach("SelmoConfigDetail")
            verify(host.forward())
            reach("SelmoTest")
            verify(host.forward())
            reach("SelmoTestOut")
            tryVerify(function() { return host.page.out1.checked }, 10000)
            return host.page
        }

        function test_refusedSwitch() {
            var page = toOut()
            verify(LINK.fault({ "kind": "exception", "code": 4, "function": 6 }))
            mouseClick(page.out2)
            verify(page.out2.checked)
            tryVerify(function() { return page.linkStatus.visible }, 10000)
            compare(page.linkStatus.text, "Не удалось записать значение в устройство: Modbus Exception Response.4")
            verify(!page.out2.checked)
            verify(page.out1.checked)
            compare(LINK.holding(0x012D, 1), [0])
        }

        function test_refusedVoltage() {
            var page = toOut()
            verify(LINK.fault({ "kind": "exception", "code": 3, "function": 16 }))
            page.aout1.forceActiveFocus()
            page.aout1.selectAll()
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return page.linkStatus.visible }, 10000)
            compare(page.linkStatus.text, "Не удалось записать значение в устройство: Modbus Exception Response.3")
            // What the module holds, read back.
            tryCompare(page.aout1, "text", "2.5", 10000)
            compare(LINK.holding(0x0140, 2), [0x4020, 0])
        }
    }
}
