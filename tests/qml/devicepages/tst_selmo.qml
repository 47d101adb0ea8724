import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo
import "../common/quietlog.js" as QuietLog

// The Selmo pages over DATA with the recording transport and the real file transport.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "Selmo"
        when: windowShown

        property var host
        property var config

        Component { id: hostComponent; DeviceHost {} }
        Component { id: modelComponent; ListModel {} }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        // Opens the configuration page; the module answers from RECORDER's memory.
        function open(ok, inCall) {
            RECORDER.ok = ok !== false
            RECORDER.endInCall = inCall === true
            config = host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml",
                                    { "parameters": { "hwType": 4145 } })
            tryVerify(function() { return RECORDER.requestCount > 0 })
            waitStack(base([ok === false ? "ErrorMsg" : "SelmoConfig"]))
            RECORDER.ok = true
            RECORDER.endInCall = false
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            JSL_Selmo.io.deviceHash = undefined
            JSL_Selmo.io.fileHash = undefined
            TOOLS.fileAnswer = ""
            host = createTemporaryObject(hostComponent, root)
        }

        function regOf(name) {
            var v = DATA.variable(name)
            var source = v.getProperty("source")
            return source.modbus ? source.modbus.register : -1
        }

        // The register map as the module has it.
        function test_map_data() {
            return [
                { tag: "ScaleValue_1", reg: 0x0300, group: "TestInputs", period: 100 },
                { tag: "ScaleValue_8", reg: 0x030E, group: "TestInputs", period: 100 },
                { tag: "Fvalue_8", reg: 0x009E, group: "TestInputs", period: 100 },
                { tag: "Counter_6", reg: 0x00FA, group: "TestInputs", period: 100 },
                { tag: "Counter_7", reg: -1, group: "TestInputs" },
                { tag: "Counter_8", reg: -1, group: "TestInputs" },
                { tag: "KF_8", reg: 0x000F, group: "Filter" },
                { tag: "St_8", reg: 0x00C7, group: "TestInputs", period: 100 },
                { tag: "X0_8", reg: 0x003E, group: "MinMax" },
                { tag: "X1_1", reg: 0x0040, group: "MinMax" },
                { tag: "Y0_8", reg: 0x005E, group: "MinMax" },
                { tag: "Y1_1", reg: 0x0070, group: "MinMax" },
                { tag: "Y1_8", reg: 0x007E, group: "MinMax" },
                { tag: "Uin_8", reg: 0x0017, group: "Uin" },
                { tag: "SubType_1", reg: 0x0020, group: "Uin", value: 1 },
                { tag: "Comment_8", reg: -1, group: "Comments", value: "" },
                { tag: "Out_5", reg: 0x0130, group: "Test" },
                { tag: "Default_5", reg: 0x00A4, group: "Default", value: 1 },
                { tag: "OutState", reg: 0x0001, group: "TestOut", period: 200 },
                { tag: "AOut_2", reg: 0x0142, group: "Test" }
            ]
        }

        function test_map(data) {
            compare(JSL_Selmo.selmoInputs.data.length, 109)
            var entry = JSL_Selmo.selmoInputs.data.filter(function(v) { return v.name === data.tag })[0]
            verify(entry)
            compare(entry.group, data.group)
            compare(entry.value, data.value === undefined ? 0 : data.value)
            compare(entry.source ? entry.source.modbus.register : -1, data.reg)
            compare(entry.source ? entry.source.modbus.period : undefined, data.period)
        }

        function test_groupLists() {
            compare(JSL_Selmo.deviceGroups, ["Uin", "Filter", "MinMax", "Default"])
            compare(JSL_Selmo.deviceHashGroups, ["Filter", "MinMax", "Uin", "Default"])
            compare(JSL_Selmo.fileGroups, ["Uin", "Filter", "MinMax", "Comments", "Default"])
            compare(JSL_Selmo.fileHashGroups, ["Filter", "MinMax", "Uin", "Default", "Comments"])
        }

        function test_entry() {
            RECORDER.setRegisters(0x0010, [3, 2, 1, 4, 5, 6, 5, 4])
            RECORDER.setRegisters(0x00A0, [0, 1, 0, 1, 0])
            var writeToDevice = JSL.writeToDevice
            open()
            // The opener's target does not replace the page's own.
            compare(config.forwardUrl, "qrc:/Devices/Selmo/SelmoConfigDetail.qml")
            compare(host.spmng.aborts, 1)
            compare(DATA.getTransport("modbus").port, "ttyQ0")
            compare(JSL.writeToDevice, writeToDevice)
            compare(JSL.isModifiedFile, JSL_Selmo.isModifiedFile)
            compare(JSL.calcDeviceHash, JSL_Selmo.calcDeviceHash)
            compare(JSL.waitTimer, null)
            var reads = RECORDER.requests()
            compare(reads.length, 1)
            compare(reads[0].direction, "from")
            compare(reads[0].names.length, 8 + 8 + 8 + 32 + 5)
            var types = []
            for (var j = 1; j <= 8; ++j)
                types.push(config.typeBox(j).currentText)
            // Input 7 reports a counter it does not have: shown as the first type, kept in DATA.
            compare(types, ["Сопротивление", "Ток", "Напряжение 0-10 V", "Дискретный", "Счетчик",
                            "Частота", "Напряжение 0-10 V", "Дискретный"])
            compare(DATA.variable("Uin_7").value, 5)
            compare([config.default1.checked, config.default2.checked, config.default3.checked],
                    [false, true, false])
            verify(!JSL_Selmo.isModifiedDevice())
            verify(!JSL_Selmo.isModifiedFile())
            compare(config.tableModel.count, 8)
            compare(config.tableModel.get(0).Uin, 3)
        }

        // The log of an opening page tells what happened: 0 is no type (DATA's default before
        // the read, and a module never set up); a code that no list offers is told once, in
        // one line; the rows are made without a line per variable.
        function test_quietLog_data() {
            return [
                { tag: "types the lists offer", types: [3, 2, 1, 4, 5, 6, 2, 4], warnings: [],
                  shown: "Ток" },
                { tag: "module holds 0", types: [0, 0, 0, 0, 0, 0, 0, 0], warnings: [],
                  shown: "Напряжение 0-10 V" },
                { tag: "input 7 counts", types: [3, 2, 1, 4, 5, 6, 5, 4],
                  warnings: ["DATA.vars['Uin_7'].value out of control range (5)"], shown: "Ток" }
            ]
        }

        function test_quietLog(data) {
            RECORDER.setRegisters(0x0010, data.types)
            TOOLS.captureLog(true)
            open()
            compare(config.comboBox_2.currentText, data.shown)
            // Through the detail page and back: the rows are made again, the page shown again.
            verify(host.forward())
            waitStack(base(["SelmoConfig", "SelmoConfigDetail"]))
            verify(host.back())
            waitStack(base(["SelmoConfig"]))
            var log = TOOLS.capturedLog()
            TOOLS.captureLog(false)
            compare(QuietLog.faults(log, data.warnings, /^[A-Za-z0-9]+_[1-8]$/), [])
        }

        function test_entryReadFails_data() {
            return [ { tag: "no answer", inCall: false }, { tag: "no port", inCall: true } ]
        }

        function test_entryReadFails(data) {
            open(false, data.inCall)
            compare(host.page.msgDetail, "Не удалось выполнить чтение из устройства")
            verify(JSL_Selmo.isModifiedDevice())
        }

        function test_back_data() {
            return [
                { tag: "unchanged", flips: 0, writes: 0 },
                { tag: "switch flipped back", flips: 2, writes: 0 },
                { tag: "switch flipped", flips: 1, writes: 1 }
            ]
        }

        function test_back(data) {
            open()
            RECORDER.clear()
            for (var i = 0; i < data.flips; ++i)
                mouseClick(config.default2)
            compare(DATA.variable("Default_2").value, data.flips % 2 ? 0 : 1)
            host.back()
            waitStack(base([]))
            var writes = RECORDER.writes()
            compare(writes.length, data.writes)
            if (data.writes) {
                compare(writes[0].names.length, 61)
                verify(RECORDER.log().indexOf("modbus syncStop") === 0)
                verify(!JSL_Selmo.isModifiedDevice())
            }
        }

        function test_backWriteFails_data() {
            return [ { tag: "no answer", inCall: false }, { tag: "no port", inCall: true } ]
        }

        function test_backWriteFails(data) {
            open()
            mouseClick(config.default1)
            RECORDER.ok = false
            RECORDER.endInCall = data.inCall
            host.back()
            waitStack(base(["SelmoConfig", "ErrorMsg"]))
            compare(host.page.msgDetail, "Не удалось выполнить синхронизацию")
            host.back()
            waitStack(base(["SelmoConfig"]))
            compare(DATA.variable("Default_1").value, 0)
        }

        function test_typeChoice() {
            open()
            var box = config.comboBox_2
            mouseClick(box)
            tryVerify(function() { return box.popup.opened })
            // The list opens on the current type, "Напряжение 0-10 V"; two down is "Сопротивление".
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !box.popup.opened })
            compare(DATA.variable("Uin_2").value, 3)
            verify(JSL_Selmo.isModifiedDevice())
        }

        // The values file, byte for byte, as the file transport writes it.
        function expectedFile() {
            var names = []
            var add = function(stem, count, group) {
                for (var n = 1; n <= count; ++n)
                    names.push([stem + "_" + n, group])
            }
            add("SubType", 8, "Uin"); add("Uin", 8, "Uin"); add("KF", 8, "Filter")
            add("X0", 8, "MinMax"); add("X1", 8, "MinMax"); add("Y0", 8, "MinMax"); add("Y1", 8, "MinMax")
            add("Comment", 8, "Comments"); add("Default", 5, "Default")
            var parts = names.map(function(e) {
                return "    {\n        \"group\": \"" + e[1] + "\",\n        \"name\": \"" + e[0]
                        + "\",\n        \"value\": \"" + DATA.variable(e[0]).strValue + "\"\n    }"
            })
            return "[\n" + parts.join(",\n") + "\n]\n"
        }

        function test_saveFile() {
            RECORDER.setRegisters(0x0010, [1, 2])
            RECORDER.setFloat(0x0042, 2.5)
            open()
            DATA.variable("Comment_5").value = "насос"
            TOOLS.fileAnswer = TOOLS.tempPath("selmo.vcfg")
            config.saveButton.clicked()
            waitStack(base(["SelmoConfig"]))
            var text = TOOLS.readFile(TOOLS.fileAnswer)
            compare(text, expectedFile())
            verify(text.indexOf("\"value\": \"2.5\"") > 0)
            verify(!JSL_Selmo.isModifiedFile())
            compare(RECORDER.writes().length, 0)
        }

        function test_loadFile() {
            open()
            var path = TOOLS.tempPath("load.vcfg")
            verify(TOOLS.writeFile(path, JSON.stringify([
                { "name": "Uin_3", "group": "Uin", "value": "4" },
                { "name": "Default_4", "group": "Default", "value": "0" }])))
            TOOLS.fileAnswer = path
            config.loadButton.clicked()
            waitStack(base(["SelmoConfig"]))
            compare(config.comboBox_3.currentText, "Дискретный")
            verify(!config.default4.checked)
            verify(JSL_Selmo.isModifiedDevice())
            verify(!JSL_Selmo.isModifiedFile())
        }

        // The close guard asks only about a configuration that differs from its file.
        function test_closeGuard_data() {
            return [
                { tag: "no file transfer", save: false, change: true, cancel: false, asks: false },
                { tag: "saved, unchanged", save: true, change: false, cancel: false, asks: false },
                { tag: "saved, changed", save: true, change: true, cancel: false, asks: true },
                { tag: "saved, changed, cancelled save", save: true, change: true, cancel: true, asks: true }
            ]
        }

        function test_closeGuard(data) {
            open()
            if (data.save) {
                TOOLS.fileAnswer = TOOLS.tempPath("guard.vcfg")
                config.saveButton.clicked()
                waitStack(base(["SelmoConfig"]))
            }
            if (data.change)
                DATA.variable("Comment_1").value = "изменено"
            if (data.cancel) {
                TOOLS.fileAnswer = ""
                config.saveButton.clicked()
                waitStack(base(["SelmoConfig"]))
            }
            compare(!host.closeWindow(), data.asks)
            if (!data.asks)
                return
            // Yes saves, then the program ends.
            TOOLS.fileAnswer = TOOLS.tempPath("guard2.vcfg")
            host.answerClose(true)
            tryCompare(host, "quits", 1)
            verify(TOOLS.readFile(TOOLS.fileAnswer).indexOf("изменено") > 0)
        }

        // Once another set has loaded DATA, nothing of the Selmo configuration is left to save.
        function test_otherSetLoaded() {
            open()
            TOOLS.fileAnswer = TOOLS.tempPath("other.vcfg")
            config.saveButton.clicked()
            waitStack(base(["SelmoConfig"]))
            DATA.variable("Comment_1").value = "x"
            verify(JSL.isModifiedFile())
            verify(DATA.loadFromObj({ "data": [ { "name": "out", "group": "Calibration", "type": "ushort",
                                                   "value": 3, "source": { "File": { "path": "" } } } ] }))
            verify(!JSL.isModifiedFile())
            verify(host.closeWindow())
        }

        function test_rowsFollowOneHandler() {
            open()
            var model = createTemporaryObject(modelComponent, test)
            JSL_Selmo.dsToListModel(model)
            JSL_Selmo.dsToListModel(model)
            JSL_Selmo.dsToListModel(model)
            var updates = 0
            model.dataChanged.connect(function() { updates++ })
            DATA.variable("KF_2").value = 40
            DATA.syncTo("modbus", ["KF_2"])
            tryCompare(model.get(1), "KF", 40)
            compare(updates, 1)
            // Stems that are no role change nothing, and add no role.
            DATA.variable("Default_3").value = 0
            DATA.variable("OutState").value = 3
            DATA.syncTo("modbus", ["Default_3", "OutState"])
            tryVerify(function() { return !RECORDER.pending() })
            compare(updates, 1)
            verify(model.get(2).Default === undefined)
            verify(model.get(2).OutSta === undefined)
            JSL_Selmo.releaseListModel(model)
        }

        function test_fileValuesReachTheRowsOnActivation() {
            open()
            var model = createTemporaryObject(modelComponent, test)
            JSL_Selmo.dsToListModel(model)
            model.setProperty(4, "Comment", "вход 5")
            model.setProperty(4, "Fvalue", 7.5)
            JSL_Selmo.listModelToDS(model)
            compare(DATA.variable("Comment_5").value, "вход 5")
            compare(DATA.variable("Fvalue_5").value, 0)
            JSL_Selmo.releaseListModel(model)
        }
    }
}
