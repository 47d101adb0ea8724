import QtQuick
import QtTest
import "../common"
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selka/logic.js" as JSL_Selka

// The Selka output module pages over DATA with the recording transport.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "Selka"
        when: windowShown

        property var host
        property var config

        Component { id: hostComponent; DeviceHost {} }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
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

        function rowSwitch(page, prefix, index) {
            page.listView.positionViewAtIndex(index, 0)
            return findChild(page.listView.itemAtIndex(index), prefix + index)
        }

        function open(ok) {
            RECORDER.ok = ok !== false
            config = host.openEntry("qrc:/Devices/Selka/SelkaConfig.qml", { "parameters": { "hwType": 4129 } })
            tryVerify(function() { return RECORDER.requestCount > 0 })
            waitStack(base([ok === false ? "ErrorMsg" : "SelkaConfig"]))
            RECORDER.ok = true
            RECORDER.clear()
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            RECORDER.setRegisters(0x0020, [1, 0, 1, 1, 0, 1, 1, 1])
            JSL_Selka.io.deviceHash = undefined
            JSL_Selka.io.fileHash = undefined
            TOOLS.fileAnswer = ""
            host = createTemporaryObject(hostComponent, root)
        }

        function test_entryReadsTheDefaults() {
            open()
            compare(config.forwardUrl, "qrc:/Devices/Selka/SelkaTest.qml")
            compare(host.spmng.aborts, 1)
            compare(JSL.isModifiedFile, JSL_Selka.isModifiedFile)
            compare(config.tableModel.count, 8)
            compare(config.tableModel.get(1).Default, 0)
            verify(!rowSwitch(config, "default", 1).checked)
            verify(rowSwitch(config, "default", 2).checked)
            verify(!JSL_Selka.isModifiedDevice())
        }

        function test_entryReadFails() {
            open(false)
            compare(host.page.msgDetail, "Не удалось выполнить чтение из устройства")
        }

        function test_forward_data() {
            return [
                { tag: "unchanged", clicks: 0, writes: 0 },
                { tag: "toggled and back", clicks: 2, writes: 0 },
                { tag: "toggled", clicks: 1, writes: 1 }
            ]
        }

        function test_forward(data) {
            open()
            for (var i = 0; i < data.clicks; ++i)
                mouseClick(rowSwitch(config, "default", 4))
            verify(host.forward())
            waitStack(base(["SelkaConfig", "SelkaTest"]))
            var writes = RECORDER.writes()
            compare(writes.length, data.writes)
            if (data.writes) {
                compare(writes[0].blocks[0].register, 0x20)
                compare(writes[0].blocks[0].words, [1, 0, 1, 1, 1, 1, 1, 1])
            }
        }

        function test_backChangedWriteFails() {
            open()
            mouseClick(rowSwitch(config, "default", 0))
            RECORDER.ok = false
            host.back()
            waitStack(base(["SelkaConfig", "ErrorMsg"]))
            compare(host.page.msgDetail, "Не удалось выполнить синхронизацию")
            host.back()
            waitStack(base(["SelkaConfig"]))
            compare(config.tableModel.get(0).Default, 0)
            RECORDER.ok = true
            host.back()
            waitStack(base([]))
            compare(RECORDER.registers(0x20, 1), [0])
        }

        function test_switchesFollowTheStateWord() {
            open()
            verify(host.forward())
            waitStack(base(["SelkaConfig", "SelkaTest"]))
            var page = host.page
            compare(RECORDER.polled(), ["OutState"])
            RECORDER.setRegisters(0x0000, [0x85])
            RECORDER.poll()
            var on = []
            for (var n = 0; n < 8; ++n)
                on.push(rowSwitch(page, "out", n).checked)
            compare(on, [true, false, true, false, false, false, false, true])
            compare(RECORDER.writes().length, 0)
            mouseClick(rowSwitch(page, "out", 1))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].names, ["Out_2"])
            compare(writes[0].blocks[0].register, 0x0011)
            compare(writes[0].blocks[0].words, [1])
        }

        function test_oneHandlerAfterRebuilds() {
            open()
            config.onActivated()
            config.onActivated()
            config.onActivated()
            var updates = 0
            config.tableModel.dataChanged.connect(function() { updates++ })
            DATA.variable("Default_3").value = 0
            DATA.syncTo("modbus", ["Default_3"])
            tryCompare(config.tableModel.get(2), "Default", 0)
            compare(updates, 1)
        }

        function test_closeGuard_data() {
            return [
                { tag: "no file transfer", save: false, cancel: false, asks: false },
                { tag: "saved, changed", save: true, cancel: false, asks: true },
                { tag: "saved, changed, cancelled save", save: true, cancel: true, asks: true }
            ]
        }

        function test_closeGuard(data) {
            open()
            if (data.save) {
                TOOLS.fileAnswer = TOOLS.tempPath("selka.vcfg")
                config.saveButton.clicked()
                waitStack(base(["SelkaConfig"]))
            }
            mouseClick(rowSwitch(config, "default", 6))
            if (data.cancel) {
                TOOLS.fileAnswer = ""
                config.saveButton.clicked()
                waitStack(base(["SelkaConfig"]))
            }
            compare(!host.closeWindow(), data.asks)
        }
    }

    // The test page over the real Modbus transport and the simulated module on a pty: an
    // output switched while the module refuses the command, or while the link is down, is
    // told on the red line and shows the module's state again.
    TestCase {
        id: wire
        name: "SelkaWire"
        when: windowShown

        property var host

        Component { id: wireHost; DeviceHost {} }

        function cleanup() {
            LINK.stop()
            LINK.useRecorder()
            DATA.clear()
        }

        function reach(name) {
            tryVerify(function() { return host.stackNames().indexOf(name) >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0
                                          && !host.stackView.busy }, 10000, JSON.stringify(host.stackNames()))
        }

        function outSwitch(index) {
            var page = host.page
            page.listView.positionViewAtIndex(index, 0)
            return test.findChild(page.listView.itemAtIndex(index), "out" + index)
        }

        function openTestPage() {
            verify(LINK.start())
            // The page reads the module as it opens: one retry, as in the program.
            LINK.useModbus(150, 1)
            JSL_Selka.io.deviceHash = undefined
            verify(LINK.setHolding(0x0020, [1, 1, 1, 1, 1, 1, 1, 1]))
            verify(LINK.setHolding(0x0010, [1, 0, 0, 0, 0, 0, 0, 0]))
            // Output 1 is on, output 2 off.
            verify(LINK.setHolding(0x0000, [0x01]))
            host = createTemporaryObject(wireHost, root)
            host.openEntry("qrc:/Devices/Selka/SelkaConfig.qml", {
                "parameters": { "hwType": 4129 },
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
            reach("SelkaConfig")
            verify(host.forward())
            reach("SelkaTest")
            tryVerify(function() { return outSwitch(0).checked }, 10000)
            verify(!outSwitch(1).checked)
            verify(!host.page.linkStatus.visible)
        }

        function test_failedSwitch_data() {
            return [
                { tag: "module refuses the command", down: false, reason: "Modbus Exception Response.4" },
                { tag: "module does not answer", down: true, reason: "" }
            ]
        }

        function test_failedSwitch(data) {
            openTestPage()
            var page = host.page
            var prefix = "Не удалось записать значение в устройство: "
            if (data.down)
                verify(LINK.setUnits([]))
            else
                verify(LINK.fault({ "kind": "exception", "code": 4, "function": 6 }))
            mouseClick(outSwitch(1))
            verify(outSwitch(1).checked)
            tryVerify(function() { return page.linkStatus.text.indexOf(prefix) >= 0 }, 10000, page.linkStatus.text)
            verify(page.linkStatus.visible)
            verify(page.linkStatus.text.indexOf(prefix + data.reason) >= 0, page.linkStatus.text)
            // The module holds output 2 off, and so does its switch.
            verify(!outSwitch(1).checked)
            verify(outSwitch(0).checked)
            compare(LINK.holding(0x0011, 1), [0])

            if (data.down) {
                verify(LINK.setUnits([1]))
                tryVerify(function() { return page.linkStatus.text.indexOf("прочитать") < 0 }, 10000, page.linkStatus.text)
                // Back, the module still holds output 2 off: the switch says so.
                verify(!outSwitch(1).checked)
                compare(LINK.holding(0x0011, 1), [0])
            }
            // The write failure stays told until the next write, which goes through.
            verify(page.linkStatus.visible)
            mouseClick(outSwitch(1))
            tryCompare(page.linkStatus, "visible", false, 10000)
            tryVerify(function() { return LINK.holding(0x0011, 1)[0] === 1 }, 10000)
        }
    }
}
