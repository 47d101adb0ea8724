import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo
import "../common/quietlog.js" as QuietLog
import "qrc:/Components/entries.js" as Entries

// The Selvo input module pages over DATA with the recording transport and the real file
// transport; one read and write on the wire to the simulated device.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "Selvo"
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

        function cell(page, index, name) {
            page.listView.positionViewAtIndex(index, ListView.Beginning)
            return findChild(page.listView.itemAtIndex(index), name)
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Return)
        }

        // Opens the configuration page; the module answers from RECORDER's memory.
        function open(ok) {
            RECORDER.ok = ok !== false
            config = host.openEntry("qrc:/Devices/Selvo/SelvoXConfig.qml", { "parameters": { "hwType": 4096 } })
            tryVerify(function() { return RECORDER.requestCount > 0 })
            waitStack(base([ok === false ? "ErrorMsg" : "SelvoXConfig"]))
            RECORDER.ok = true
        }

        function toDetail() {
            verify(host.forward())
            waitStack(base(["SelvoXConfig", "SelvoXConfigDetail"]))
            return host.page
        }

        function toTest() {
            toDetail()
            verify(host.forward())
            waitStack(base(["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"]))
            return host.page
        }

        function value(name) { return DATA.variable(name).value }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            JSL_Selvo.io.deviceHash = undefined
            JSL_Selvo.io.fileHash = undefined
            TOOLS.fileAnswer = ""
            host = createTemporaryObject(hostComponent, root)
        }

        // Registers of inputs 1.1, 1.8, 2.1 and 2.8; counters only on x.1 to x.4.
        function test_map_data() {
            var inputs = ["1_1", "1_8", "2_1", "2_8"]
            var roles = [
                ["ScaleValue", "float", 100, [0x0300, 0x030E, 0x0310, 0x031E]],
                ["Fvalue", "float", 100, [0x0320, 0x032E, 0x0330, 0x033E]],
                ["Counter", "uint", 100, [0x0350, -1, 0x0358, -1]],
                ["KF", "ushort", undefined, [0x0000, 0x0007, 0x0008, 0x000F]],
                ["St", "short", 100, [0x0340, 0x0347, 0x0348, 0x034F]],
                ["X0", "float", undefined, [0x0030, 0x003E, 0x0040, 0x004E]],
                ["X1", "float", undefined, [0x0050, 0x005E, 0x0060, 0x006E]],
                ["Y0", "float", undefined, [0x0070, 0x007E, 0x0080, 0x008E]],
                ["Y1", "float", undefined, [0x0090, 0x009E, 0x00A0, 0x00AE]],
                ["Uin", "short", undefined, [0x0010, 0x0017, 0x0018, 0x001F]],
                ["SubType", "short", undefined, [0x0020, 0x0027, 0x0028, 0x002F]],
                ["Comment", "QString", undefined, [-1, -1, -1, -1]]
            ]
            var groups = { "ScaleValue": "TestInputs", "Fvalue": "TestInputs", "Counter": "TestInputs",
                           "St": "TestInputs", "KF": "Filter", "X0": "MinMax", "X1": "MinMax",
                           "Y0": "MinMax", "Y1": "MinMax", "Comment": "Comments" }
            var typeGroups = ["Uin 1.1 - 1.4", "Uin 1.5 - 1.8", "Uin 2.1 - 2.8", "Uin 2.1 - 2.8"]
            var rows = []
            for (var r = 0; r < roles.length; ++r) {
                for (var k = 0; k < 4; ++k) {
                    var role = roles[r][0]
                    rows.push({ tag: role + "_" + inputs[k], index: 16 * r + [0, 7, 8, 15][k], type: roles[r][1],
                                period: roles[r][3][k] < 0 ? undefined : roles[r][2], reg: roles[r][3][k],
                                group: groups[role] || typeGroups[k] })
                }
            }
            rows.push({ tag: "Counter_1_4", index: 2 * 16 + 3, type: "uint", period: 100, reg: 0x0356, group: "TestInputs" })
            rows.push({ tag: "Counter_2_4", index: 2 * 16 + 11, type: "uint", period: 100, reg: 0x035E, group: "TestInputs" })
            rows.push({ tag: "Counter_1_5", index: 2 * 16 + 4, type: "uint", period: undefined, reg: -1, group: "TestInputs" })
            rows.push({ tag: "Uin_1_4", index: 9 * 16 + 3, type: "short", period: undefined, reg: 0x0013, group: "Uin 1.1 - 1.4" })
            rows.push({ tag: "Uin_1_5", index: 9 * 16 + 4, type: "short", period: undefined, reg: 0x0014, group: "Uin 1.5 - 1.8" })
            return rows
        }

        function test_map(data) {
            var all = JSL_Selvo.selvoxInputs.data
            compare(all.length, 192)
            var entry = all[data.index]
            compare(entry.name, data.tag)
            compare(entry.group, data.group)
            compare(entry.type, data.type)
            compare(entry.value, data.type === "QString" ? "" : 0)
            compare(entry.source ? entry.source.modbus.register : -1, data.reg)
            compare(entry.source ? entry.source.modbus.period : undefined, data.period)
            verify(!entry.source || entry.source.modbus.regType === undefined)
        }

        function test_picture() {
            var image = Qt.createQmlObject('import QtQuick; Image { source: "qrc:/Devices/Selvo/image.png" }', root)
            tryCompare(image, "status", Image.Ready)
            compare([image.sourceSize.width, image.sourceSize.height], [905, 1448])
            image.destroy()
        }

        function test_groupSets() {
            compare(JSL_Selvo.deviceGroups, ["Uin 2.1 - 2.8", "Uin 1.1 - 1.4", "Uin 1.5 - 1.8", "Filter", "MinMax"])
            compare(JSL_Selvo.fileGroups, JSL_Selvo.deviceGroups.concat(["Comments"]))
            var count = function(groups) {
                return JSL_Selvo.selvoxInputs.data.filter(function(v) { return groups.indexOf(v.group) >= 0 }).length
            }
            compare(count(JSL_Selvo.deviceGroups), 112)
            compare(count(JSL_Selvo.fileGroups), 128)
            compare(count(["TestInputs"]), 64)
        }

        function test_entry() {
            RECORDER.setRegisters(0x0010, [3, 4, 5, 6, 3, 4, 1, 2, 3, 4, 5, 6, 3, 4, 3, 4])
            RECORDER.setFloat(0x0052, 7.5)
            var writeToDevice = JSL.writeToDevice
            open()
            // The opener's target does not replace the page's own.
            compare(config.forwardUrl, "qrc:/Devices/Selvo/SelvoXConfigDetail.qml")
            compare(host.spmng.aborts, 1)
            compare(DATA.getTransport("modbus").port, "ttyQ0")
            compare(JSL.writeToDevice, writeToDevice)
            compare(JSL.isModifiedFile, JSL_Selvo.isModifiedFile)
            compare(JSL.isModifiedDevice, JSL_Selvo.isModifiedDevice)
            compare(JSL.readFromFile, JSL_Selvo.readFromFile)
            compare(JSL.calcDeviceHash, null)
            var reads = RECORDER.requests()
            compare(reads.length, 1)
            compare(reads[0].direction, "from")
            compare(reads[0].names.length, 112)
            compare(config.comboBoxG11_18.currentIndex, 1)
            var shown = []
            for (var j = 1; j <= 8; ++j)
                shown.push(config.typeBox(1, j).currentText)
            // Inputs 1.7 and 1.8 hold codes of the other mode: the list's first row, the code kept.
            compare(shown, ["Сопротивление", "Дискретный", "Счетчик", "Частота", "Сопротивление", "Дискретный",
                            "Сопротивление", "Сопротивление"])
            compare(value("Uin_1_7"), 1)
            compare(config.comboBox_24.currentText, "Частота")
            compare(config.tableModel.count, 16)
            compare(config.tableModel.get(9).Pubname, "Uin 2.2")
            compare(config.tableModel.get(1).X1, 7.5)
            verify(!JSL_Selvo.isModifiedDevice())
            verify(!JSL_Selvo.isModifiedFile())
        }

        // The log of an opening page tells what happened: before the first read DATA holds
        // defaults, which are no news; a code that no list offers is told once, in one line.
        function test_quietLog_data() {
            var offered = [3, 4, 5, 6, 3, 4, 4, 3, 3, 4, 5, 6, 3, 4, 3, 4]
            var other = offered.slice()
            other[6] = 1
            other[7] = 2
            other[15] = 9
            return [
                { tag: "types the lists offer", types: offered, warnings: [] },
                { tag: "types no list offers", types: other,
                  warnings: ["DATA.vars['Uin_1_7'].value out of control range (1)",
                             "DATA.vars['Uin_1_8'].value out of control range (2)",
                             "DATA.vars['Uin_2_8'].value out of control range (9)"] }
            ]
        }

        function test_quietLog(data) {
            RECORDER.setRegisters(0x0010, data.types)
            TOOLS.captureLog(true)
            open()
            // Through the detail page and back: the rows are made again, the page shown again.
            toDetail()
            verify(host.back())
            waitStack(base(["SelvoXConfig"]))
            var log = TOOLS.capturedLog()
            TOOLS.captureLog(false)
            compare(QuietLog.faults(log, data.warnings, /^[A-Za-z0-9]+_[12]_[1-8]$/), [])
        }

        function test_entryReadFails() {
            open(false)
            compare(host.page.msgDetail, "Не удалось выполнить чтение из устройства")
            verify(JSL_Selvo.isModifiedDevice())
            verify(RECORDER.log().indexOf("modbus syncStop") >= 0)
            // Back on the error page leads to the project page below.
            host.back()
            waitStack(base([]))
        }

        // Comments count for the file only; live values for neither.
        function test_hashes_data() {
            return [
                { tag: "no file transfer", save: false, name: "X0_1_3", value: 2, file: false, device: true },
                { tag: "unchanged", save: true, name: "X0_1_3", value: 0, file: false, device: false },
                { tag: "comment", save: true, name: "Comment_2_5", value: "насос", file: true, device: false },
                { tag: "type", save: true, name: "Uin_2_1", value: 4, file: true, device: true },
                { tag: "measured", save: true, name: "Fvalue_1_1", value: 3.5, file: false, device: false },
                { tag: "scaled", save: true, name: "ScaleValue_2_8", value: 1, file: false, device: false },
                { tag: "counter", save: true, name: "Counter_1_1", value: 9, file: false, device: false },
                { tag: "status", save: true, name: "St_1_5", value: 0x21, file: false, device: false }
            ]
        }

        function test_hashes(data) {
            host.start()
            JSL_Selvo.DATA = DATA
            verify(JSL.initDataSource({ "vars": JSL_Selvo.selvoxInputs,
                                        "connection": { "protocol": "RS485", "addr": 1, "port": "ttyQ0",
                                                        "baudrate": 9600, "parity": 2 } }))
            JSL_Selvo.calcDeviceHash()
            // What a successful file transfer does.
            if (data.save)
                JSL_Selvo.calcFileHash()
            DATA.variable(data.name).value = data.value
            compare(JSL_Selvo.isModifiedFile(), data.file)
            compare(JSL_Selvo.isModifiedDevice(), data.device)
            JSL_Selvo.io.deviceHash = undefined
            verify(JSL_Selvo.isModifiedDevice())
        }

        // Input 1.1's type gives group 1's mode; Yes sets the mode's first type everywhere
        // and the subtypes to 0, No changes nothing.
        function test_groupMode() {
            open()
            var box = config.comboBoxG11_18
            for (var code = 0; code <= 9; ++code) {
                var mode = code >= 3 && code <= 6 ? 1 : 0
                var yes = code % 2 === 0
                var others = [4, 2, 9, 1, 3, 7, 5]
                DATA.variable("Uin_1_1").value = code
                for (var j = 2; j <= 8; ++j)
                    DATA.variable("Uin_1_" + j).value = others[j - 2]
                for (j = 1; j <= 8; ++j)
                    DATA.variable("SubType_1_" + j).value = 1
                config.update()
                compare(box.currentIndex, mode, "code " + code)
                var before = DATA.calcHash(JSL_Selvo.deviceGroups)
                box.activated(box.currentIndex)
                tryVerify(function() { return config.msgG11_18.opened })
                // A second choice while the question is open asks nothing more.
                box.activated(box.currentIndex)
                verify(config.g11_18Lock)
                mouseClick(config.msgG11_18.standardButton(yes ? Dialog.Yes : Dialog.No))
                tryVerify(function() { return !config.msgG11_18.visible })
                verify(!config.g11_18Lock)
                compare(box.currentIndex, mode, "code " + code)
                if (!yes) {
                    compare(DATA.calcHash(JSL_Selvo.deviceGroups), before, "code " + code)
                    continue
                }
                for (j = 1; j <= 8; ++j) {
                    compare(value("Uin_1_" + j), mode ? 3 : 1, "code " + code)
                    compare(value("SubType_1_" + j), 0, "code " + code)
                }
                compare(config.comboBox_18.currentText, mode ? "Сопротивление" : "Напряжение 0-10 V")
                compare(config.tableModel.get(7).Uin, mode ? 3 : 1)
            }
        }

        function test_typeChoiceKeepsSubtype() {
            RECORDER.setRegisters(0x0010, [1, 1])
            RECORDER.setRegisters(0x0020, [0, 1])
            open()
            var box = config.comboBox_12
            mouseClick(box)
            tryVerify(function() { return box.popup.opened })
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !box.popup.opened })
            compare(value("Uin_1_2"), 2)
            compare(value("SubType_1_2"), 1)
            compare(config.tableModel.get(1).Uin, 2)
            verify(JSL_Selvo.isModifiedDevice())
        }

        function test_uiHelper_data() {
            return [
                { tag: "voltage", type: 1, sub: 0, on: true, min: 0, max: 10, overlay: false, kf: true },
                { tag: "current", type: 2, sub: 0, on: true, min: 0, max: 20, overlay: false, kf: true },
                { tag: "resistance", type: 3, sub: 0, on: true, min: 0, max: 10000, overlay: false, kf: true },
                { tag: "thermistor", type: 3, sub: 1, on: false, min: 0, max: 10000, overlay: true, kf: true },
                { tag: "resistance, subtype 2", type: 3, sub: 2, on: false, min: 0, max: 10000, overlay: false, kf: true },
                { tag: "discrete 4", type: 4, sub: 0, on: false, min: undefined, max: undefined, overlay: true, kf: true },
                { tag: "discrete 7", type: 7, sub: 0, on: false, min: undefined, max: undefined, overlay: true, kf: true },
                { tag: "counter 5", type: 5, sub: 0, on: false, min: undefined, max: undefined, overlay: true, kf: false },
                { tag: "frequency 6", type: 6, sub: 0, on: false, min: undefined, max: undefined, overlay: true, kf: false },
                { tag: "counter 8", type: 8, sub: 0, on: false, min: undefined, max: undefined, overlay: true, kf: false },
                { tag: "frequency 9", type: 9, sub: 0, on: false, min: undefined, max: undefined, overlay: true, kf: false },
                { tag: "above 9", type: 12, sub: 0, on: false, min: undefined, max: undefined, overlay: true, kf: false },
                { tag: "code 0", type: 0, sub: 0, on: false, min: 0, max: 10000, overlay: false, kf: true },
                { tag: "below 0", type: -2, sub: 1, on: false, min: 0, max: 10000, overlay: false, kf: true }
            ]
        }

        function test_uiHelper(data) {
            var r = JSL_Selvo.uiHelper(data.type, data.sub)
            compare([r.X0.enabled, r.X1.enabled, r.Y0.enabled, r.Y1.enabled], [data.on, data.on, data.on, data.on])
            compare(r.min, data.min)
            compare(r.max, data.max)
            compare(r.overlay, data.overlay)
            compare(r.kfVisible, data.kf)
        }

        // Input bounds take what lies within the type's range, output bounds any number a float holds;
        // what a field cannot take is refused with its reason and stores nothing, never
        // another number ("1e9" is not "19", nor the range's top). Fields show four
        // decimals.
        function test_detailFields() {
            var cases = [
                { tag: "voltage max 1e9", type: 1, field: "fieldX1", text: "1e9", refused: "Допустимо от 0 до 10" },
                { tag: "voltage max 15", type: 1, field: "fieldX1", text: "15", refused: "Допустимо от 0 до 10" },
                { tag: "voltage max 10", type: 1, field: "fieldX1", text: "10", stored: 10 },
                { tag: "voltage min -1", type: 1, field: "fieldX0", text: "-1", refused: "Допустимо от 0 до 10" },
                { tag: "current max 20", type: 2, field: "fieldX1", text: "20", stored: 20 },
                { tag: "current max 25", type: 2, field: "fieldX1", text: "25", refused: "Допустимо от 0 до 20" },
                { tag: "resistance max", type: 3, field: "fieldX1", text: "12000", refused: "Допустимо от 0 до 10000" },
                { tag: "output max beyond", type: 1, field: "fieldY1", text: "150", stored: 150 },
                { tag: "output max 1e9", type: 1, field: "fieldY1", text: "1e9", stored: 1e9 },
                { tag: "output min negative", type: 1, field: "fieldY0", text: "-40", stored: -40 },
                { tag: "output min letters", type: 1, field: "fieldY0", text: "4o", refused: "Это не число" },
                // Beyond what its float register holds it would be written as the bound before.
                { tag: "output max beyond a float", type: 1, field: "fieldY1", text: "1e39",
                  refused: "Допустимо от -3.40282e+38 до 3.40282e+38" },
                { tag: "filter", type: 1, field: "filter", role: "KF", text: "250", stored: 250 },
                { tag: "filter beyond", type: 1, field: "filter", role: "KF", text: "1500", refused: "Допустимо от 0 до 1000" },
                { tag: "comment on a counter", type: 5, field: "comment", role: "Comment", text: "shaft", stored: "shaft" }
            ]
            RECORDER.setRegisters(0x0010, cases.map(function(c) { return c.type }))
            open()
            var detail = toDetail()
            for (var i = 0; i < cases.length; ++i) {
                var c = cases[i]
                var role = c.role || c.field.substring(5)
                var field = cell(detail, i, c.field)
                verify(field.enabled, c.tag)
                var before = detail.tableModel.get(i)[role]
                typeInto(field, c.text)
                if (c.refused !== undefined) {
                    compare(detail.tableModel.get(i)[role], before, c.tag)
                    compare(field.text, c.text, c.tag)
                    verify(field.refused, c.tag)
                    compare(field.reason, c.refused, c.tag)
                    // Shown once the row is clear of the header that stays over the rows.
                    verify(field.reasonLine.standing, c.tag)
                    detail.listView.positionViewAtIndex(i, ListView.Center)
                    tryVerify(function() { return field.reasonLine.visible }, 5000, c.tag)
                } else {
                    compare(detail.tableModel.get(i)[role], c.stored, c.tag)
                    compare(field.text, String(c.stored), c.tag)
                }
            }
            // Forward while entries are refused: held back, each named with its reason, and
            // nothing reaches the module.
            RECORDER.clear()
            verify(host.forward())
            var told = Entries.shown
            verify(told !== null)
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>Uin 1.1 — Входной интервал, Макс</b>: «1e9» — Допустимо от 0 до 10") >= 0, told.text)
            verify(told.text.indexOf("<b>Uin 2.3 — Выходной интервал, Мин</b>: «4o» — Это не число") >= 0, told.text)
            verify(told.text.indexOf("<b>Uin 2.6 — Фильтр</b>: «1500»") >= 0, told.text)
            compare(told.text.split("•").length - 1, cases.filter(function(c) { return c.refused !== undefined }).length)
            waitStack(base(["SelvoXConfig", "SelvoXConfigDetail"]))
            compare(RECORDER.writes().length, 0)
            mouseClick(told.standardButton(Dialog.Ok))
            tryVerify(function () { return Entries.shown === null })
            // Put back, the entries let Forward on; what reaches the module is what was taken.
            for (i = 0; i < cases.length; ++i) {
                c = cases[i]
                if (c.refused === undefined)
                    continue
                role = c.role || c.field.substring(5)
                typeInto(cell(detail, i, c.field), String(detail.tableModel.get(i)[role]))
            }
            verify(host.forward())
            waitStack(base(["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"]))
            compare(value("X1_1_1"), 0)
            compare(value("X1_1_3"), 10)
            compare(value("Y1_2_1"), 1e9)
        }

        // Shown numbers: four decimals, halves upward.
        function test_round4_data() {
            return [
                { tag: "four decimals", stored: 1.23456, shown: 1.2346 },
                { tag: "half upward", stored: 0.00005, shown: 0.0001 },
                { tag: "negative", stored: -1.23456, shown: -1.2346 },
                { tag: "whole", stored: 10, shown: 10 }
            ]
        }

        function test_round4(data) {
            compare(JSL_Selvo.round4(data.stored), data.shown)
        }

        // Which cells of a row take input, and what a blank one shows.
        function test_detailCells() {
            var cases = [
                { tag: "thermistor", type: 3, sub: 1, limits: false, blank: true, kf: true, name: "" },
                { tag: "discrete", type: 7, sub: 0, limits: false, blank: true, kf: true, name: "Дискретный" },
                { tag: "counter", type: 8, sub: 0, limits: false, blank: true, kf: false, name: "Счетчик" },
                { tag: "frequency", type: 6, sub: 0, limits: false, blank: true, kf: false, name: "Частота" },
                { tag: "code 0", type: 0, sub: 0, limits: false, blank: false, kf: true, name: "Напряжение 0-3.3 V" },
                { tag: "resistance", type: 3, sub: 0, limits: true, blank: false, kf: true, name: "" }
            ]
            RECORDER.setRegisters(0x0010, cases.map(function(c) { return c.type }))
            RECORDER.setRegisters(0x0020, cases.map(function(c) { return c.sub }))
            for (var i = 0; i < cases.length; ++i)
                RECORDER.setFloat(0x0050 + 2 * i, 1.23456)
            open()
            var detail = toDetail()
            for (i = 0; i < cases.length; ++i) {
                var c = cases[i]
                var x1 = cell(detail, i, "fieldX1")
                compare(x1.enabled, c.limits, c.tag)
                compare(x1.text, c.blank ? "" : "1.2346", c.tag)
                compare(cell(detail, i, "filter").enabled, c.kf, c.tag)
                compare(cell(detail, i, "filter").text, c.kf ? "0" : "", c.tag)
                verify(cell(detail, i, "comment").enabled, c.tag)
                compare(cell(detail, i, "subType").visible, c.type === 3, c.tag)
                if (c.type !== 3)
                    compare(cell(detail, i, "typeName").text, c.name, c.tag)
            }
        }

        // NTC10K3950 blanks all four interval fields, also those the user has edited.
        function test_subtypeChoice_data() {
            return [
                { tag: "none edited", edited: [] },
                { tag: "input minimum edited", edited: ["fieldX0"] },
                { tag: "all four edited", edited: ["fieldX0", "fieldX1", "fieldY0", "fieldY1"] }
            ]
        }

        function test_subtypeChoice(data) {
            var fields = ["fieldX0", "fieldX1", "fieldY0", "fieldY1"]
            RECORDER.setRegisters(0x0010, [3])
            open()
            var detail = toDetail()
            var box = cell(detail, 0, "subType")
            verify(cell(detail, 0, "fieldX1").enabled)
            for (var i = 0; i < data.edited.length; ++i) {
                typeInto(cell(detail, 0, data.edited[i]), "7")
                compare(cell(detail, 0, data.edited[i]).text, "7")
            }
            mouseClick(box)
            tryVerify(function() { return box.popup.opened })
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return detail.tableModel.get(0).SubType === 1 })
            for (i = 0; i < fields.length; ++i) {
                var field = cell(detail, 0, fields[i])
                tryVerify(function() { return !field.enabled }, 5000, fields[i])
                compare(field.text, "", fields[i])
            }
            verify(cell(detail, 0, "filter").enabled)
            host.back()
            waitStack(base(["SelvoXConfig"]))
            compare(value("SubType_1_1"), 1)
        }

        function test_back_data() {
            return [
                { tag: "unchanged", change: false },
                { tag: "changed", change: true }
            ]
        }

        function test_back(data) {
            open()
            RECORDER.clear()
            if (data.change)
                config.tableModel.setProperty(15, "KF", 30)
            host.back()
            waitStack(base([]))
            var writes = RECORDER.writes()
            compare(writes.length, data.change ? 1 : 0)
            compare(RECORDER.log()[0], "modbus syncStop")
            if (data.change) {
                compare(writes[0].names.length, 112)
                compare(RECORDER.registers(0x000F, 1), [30])
                verify(!JSL_Selvo.isModifiedDevice())
            }
        }

        function test_backWriteFails() {
            open()
            config.tableModel.setProperty(10, "Uin", 4)
            RECORDER.ok = false
            host.back()
            waitStack(base(["SelvoXConfig", "ErrorMsg"]))
            compare(host.page.msgDetail, "Не удалось выполнить синхронизацию")
            host.back()
            waitStack(base(["SelvoXConfig"]))
            verify(JSL_Selvo.isModifiedDevice())
            RECORDER.ok = true
            host.back()
            waitStack(base([]))
            compare(RECORDER.registers(0x001A, 1), [4])
        }

        function test_detailForward_data() {
            return [
                { tag: "unchanged", change: false, ok: true },
                { tag: "changed", change: true, ok: true },
                { tag: "write fails", change: true, ok: false }
            ]
        }

        function test_detailForward(data) {
            open()
            var detail = toDetail()
            RECORDER.clear()
            if (data.change)
                detail.tableModel.setProperty(3, "Y1", 42.5)
            RECORDER.ok = data.ok
            verify(host.forward())
            if (!data.ok) {
                waitStack(base(["SelvoXConfig", "SelvoXConfigDetail", "ErrorMsg"]))
                compare(host.page.msgDetail, "Не удалось выполнить синхронизацию")
                verify(JSL_Selvo.isModifiedDevice())
                return
            }
            waitStack(base(["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"]))
            var writes = RECORDER.writes()
            compare(writes.length, data.change ? 1 : 0)
            if (data.change)
                compare(writes[0].names.length, 112)
            compare(value("Y1_1_4"), data.change ? 42.5 : 0)
            verify(RECORDER.polled().length > 0)
        }

        function test_statusText_data() {
            return [
                { tag: "0", st: 0, text: "Ok" },
                { tag: "0x21", st: 0x21, text: "обрыв датчика, превышение макс. порога" },
                { tag: "0xA0", st: 0xA0, text: "превышение макс. порога" },
                { tag: "0x91", st: 0x91, text: "обрыв датчика, ошибка преобразования, значение ниже мин. порога" },
                { tag: "0x42", st: 0x42, text: "Ok" }
            ]
        }

        function test_statusText(data) {
            compare(JSL_Selvo.statusText(data.st), data.text)
        }

        // A polled value reaches the cell of its row and role.
        function test_liveValues() {
            var cases = [
                { tag: "Fvalue_1_1", row: 0, type: 1, reg: 0x0320, words: [0x4020, 0], role: "Fvalue", value: 2.5,
                  cell: "measured", shown: "2.5" },
                { tag: "ScaleValue_2_8", row: 15, type: 3, reg: 0x031E, words: [0x3F9E, 0x0610], role: "ScaleValue",
                  value: 1.2345600128173828, cell: "scaled", shown: "1.2346" },
                { tag: "St_1_5", row: 4, type: 2, reg: 0x0344, words: [0x21], role: "St", value: 0x21,
                  cell: "status", shown: "обрыв датчика, превышение макс. порога" },
                { tag: "Counter_2_4", row: 11, type: 5, reg: 0x035E, words: [1, 2], role: "Counter", value: 65538,
                  cell: "measured", shown: "65538" }
            ]
            RECORDER.setRegisters(0x0010, [1, 1, 1, 1, 2, 1, 1, 1, 3, 3, 3, 5, 3, 3, 3, 3])
            open()
            var page = toTest()
            for (var i = 0; i < cases.length; ++i)
                RECORDER.setRegisters(cases[i].reg, cases[i].words)
            RECORDER.poll()
            for (i = 0; i < cases.length; ++i) {
                var c = cases[i]
                tryCompare(page.tableModel.get(c.row), c.role, c.value)
                compare(cell(page, c.row, c.cell).text, c.shown, c.tag)
                compare(cell(page, c.row, "counterReset").visible, c.type === 5, c.tag)
                compare(cell(page, c.row, "scaled").text === "", c.type >= 4, c.tag)
            }
        }

        function test_testPageRows() {
            RECORDER.setRegisters(0x0010, [0, 8, 9, 4])
            open()
            var page = toTest()
            compare(cell(page, 0, "input").text, "Uin 1.1 ()")
            compare(cell(page, 1, "input").text, "Uin 1.2 (Счетчик)")
            compare(cell(page, 2, "input").text, "Uin 1.3 (Частота)")
            RECORDER.setRegisters(0x0352, [0, 7])
            RECORDER.setRegisters(0x0324, [0x4020, 0])
            RECORDER.poll()
            tryCompare(cell(page, 1, "measured"), "text", "7")
            tryCompare(cell(page, 2, "measured"), "text", "2.5")
            compare(cell(page, 2, "scaled").text, "")
            verify(cell(page, 1, "counterReset").visible)
            verify(!cell(page, 2, "counterReset").visible)
            // A counter source exists on x.1 to x.4 only, and is polled with the live values.
            var polled = RECORDER.polled()
            verify(polled.indexOf("Counter_1_2") >= 0)
            verify(polled.indexOf("Counter_1_5") < 0)
            verify(polled.indexOf("St_2_8") >= 0)
        }

        function test_counterResetAndFilterSave() {
            RECORDER.setRegisters(0x0010, [8])
            RECORDER.setRegisters(0x0350, [0, 40])
            open()
            var page = toTest()
            RECORDER.poll()
            tryCompare(page.tableModel.get(0), "Counter", 40)
            RECORDER.clear()
            mouseClick(cell(page, 0, "counterReset"))
            tryVerify(function() { return RECORDER.writes().length === 1 })
            compare(RECORDER.writes()[0].names, ["Counter_1_1"])
            tryVerify(function() { return RECORDER.registers(0x0350, 2)[1] === 0 })
            typeInto(cell(page, 5, "filter"), "77")
            page.saveButton.clicked()
            tryVerify(function() { return RECORDER.writes().length === 2 })
            compare(RECORDER.writes()[1].names.length, 16)
            tryVerify(function() { return RECORDER.registers(0x0005, 1)[0] === 77 })
            // The test page's own writes leave the configuration changed against the module.
            verify(JSL_Selvo.isModifiedDevice())
            verify(RECORDER.polled().length > 0)
        }

        function test_backFromTestStopsTheRows() {
            open()
            var page = toTest()
            var model = page.tableModel
            host.back()
            waitStack(base(["SelvoXConfig", "SelvoXConfigDetail"]))
            compare(RECORDER.polled(), [])
            RECORDER.setRegisters(0x0320, [0x4020, 0])
            DATA.syncFrom("modbus", ["TestInputs"])
            tryCompare(DATA.variable("Fvalue_1_1"), "value", 2.5)
            DATA.syncStop("modbus")
            compare(model.get(0).Fvalue, 0)
        }

        function test_forwardFromTest() {
            open()
            toTest()
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch"])
            compare(RECORDER.polled(), [])
        }

        function test_fileRoundTrip() {
            open()
            config.tableModel.setProperty(1, "X1", 1.23456789)
            config.tableModel.setProperty(9, "Comment", "котёл")
            TOOLS.fileAnswer = TOOLS.tempPath("selvo.vcfg")
            config.saveButton.clicked()
            waitStack(base(["SelvoXConfig"]))
            var saved = JSON.parse(TOOLS.readFile(TOOLS.fileAnswer))
            compare(saved.length, 128)
            compare(saved[0].group, "Uin 2.1 - 2.8")
            verify(!JSL_Selvo.isModifiedFile())
            config.tableModel.setProperty(1, "X1", 0)
            config.onApply()
            DATA.variable("Uin_2_3").value = 6
            var edited = TOOLS.readFile(TOOLS.fileAnswer).replace('"name": "Uin_2_3",\n        "value": "0"',
                                                                   '"name": "Uin_2_3",\n        "value": "5"')
            verify(TOOLS.writeFile(TOOLS.fileAnswer, edited))
            config.loadButton.clicked()
            waitStack(base(["SelvoXConfig"]))
            fuzzyCompare(value("X1_1_2"), 1.23457, 1e-6)
            compare(value("Comment_2_2"), "котёл")
            compare(config.comboBox_23.currentText, "Счетчик")
            compare(config.tableModel.get(9).Comment, "котёл")
        }

        // Closing asks only about a configuration that differs from its file.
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
                TOOLS.fileAnswer = TOOLS.tempPath("guard.vcfg")
                config.saveButton.clicked()
                waitStack(base(["SelvoXConfig"]))
            }
            config.tableModel.setProperty(2, "Comment", "изменено")
            if (data.cancel) {
                TOOLS.fileAnswer = ""
                config.saveButton.clicked()
                waitStack(base(["SelvoXConfig"]))
            }
            compare(!host.closeWindow(), data.asks)
        }

        // A save or a write while a field holds an entry it refused: held back with the field
        // named, nothing written and the entry kept; mended, it is what is saved. Each page
        // of the set, and the close guard's save. "1,500" is refused where the interface
        // writes a decimal point and the system does not.
        function test_refusedEntryHoldsSaves_data() {
            return [
                { tag: "detail, file", page: "detail", action: "file", field: "fieldX0", row: 0,
                  name: "Uin 1.1 — Входной интервал, Мин", text: "15", mended: "5", role: "X0", variable: "X0_1_1" },
                { tag: "detail, file, English", page: "detail", action: "file", field: "fieldX0", row: 0, lang: "en",
                  name: "Uin 1.1 — Input interval, Min", text: "1,500", mended: "1.5", role: "X0", variable: "X0_1_1" },
                { tag: "detail, Forward", page: "detail", action: "forward", field: "fieldY1", row: 2,
                  name: "Uin 1.3 — Выходной интервал, Макс", text: "4o", mended: "40", role: "Y1", variable: "Y1_1_3" },
                { tag: "detail, close", page: "detail", action: "close", field: "filter", row: 1,
                  name: "Uin 1.2 — Фильтр", text: "2000", mended: "20", role: "KF", variable: "KF_1_2" },
                { tag: "test, filters", page: "test", action: "filters", field: "filter", row: 3,
                  name: "Uin 1.4 — Фильтр", text: "-1", mended: "10", role: "KF", variable: "KF_1_4" }
            ]
        }

        function test_refusedEntryHoldsSaves(data) {
            if (data.lang)
                INFO.applayTranslator(data.lang)
            RECORDER.setRegisters(0x0010, [1, 1, 1, 1])
            open()
            var page = data.page === "detail" ? toDetail() : toTest()
            var stack = host.stackNames()
            if (data.action === "close") {
                // A file saved once, so that closing asks to save the changes.
                TOOLS.fileAnswer = TOOLS.tempPath("refused.vcfg")
                page.saveButton.clicked()
                waitStack(stack)
                page.tableModel.setProperty(5, "Comment", "изменено")
            }
            TOOLS.fileAnswer = TOOLS.tempPath("refused.vcfg")
            TOOLS.writeFile(TOOLS.fileAnswer, "before")
            var field = cell(page, data.row, data.field)
            typeInto(field, data.text)
            verify(field.refused)
            RECORDER.clear()
            var act = function () {
                if (data.action === "file" || data.action === "filters")
                    mouseClick(page.saveButton)
                else if (data.action === "forward")
                    verify(host.forward())
                else if (data.action === "close") {
                    verify(!host.closeWindow())
                    host.answerClose(true)
                }
            }
            act()
            var told = Entries.shown
            verify(told !== null, "held back")
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>" + data.name + "</b>: «" + data.text + "»") >= 0, told.text)
            compare(host.stackNames(), stack)
            compare(RECORDER.writes().length, 0)
            compare(TOOLS.readFile(TOOLS.fileAnswer), "before")
            compare(host.quits, 0)
            mouseClick(told.standardButton(Dialog.Ok))
            tryVerify(function () { return Entries.shown === null })
            // The entry stays as typed, with the focus, for the user to mend.
            compare(field.text, data.text)
            verify(field.refused)
            tryVerify(function () { return field.activeFocus })
            typeInto(field, data.mended)
            verify(!field.refused)
            act()
            verify(Entries.shown === null)
            if (data.action === "file") {
                waitStack(stack)
                var saved = JSON.parse(TOOLS.readFile(TOOLS.fileAnswer))
                compare(Number(saved.filter(function (v) { return v.name === data.variable })[0].value), Number(data.mended))
            } else if (data.action === "forward") {
                waitStack(base(["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"]))
                compare(value(data.variable), Number(data.mended))
            } else if (data.action === "filters") {
                tryVerify(function () { return RECORDER.writes().length === 1 })
                tryVerify(function () { return RECORDER.registers(0x0003, 1)[0] === Number(data.mended) })
            } else {
                tryCompare(host, "quits", 1)
                compare(value(data.variable), Number(data.mended))
            }
            INFO.applayTranslator("ru")
        }

        // Once another set has loaded DATA, nothing of the Selvo configuration is left to save.
        function test_otherSetLoaded() {
            open()
            TOOLS.fileAnswer = TOOLS.tempPath("other.vcfg")
            config.saveButton.clicked()
            waitStack(base(["SelvoXConfig"]))
            DATA.variable("Comment_1_1").value = "x"
            verify(JSL.isModifiedFile())
            verify(DATA.loadFromObj({ "data": [ { "name": "out", "group": "Calibration", "type": "ushort",
                                                   "value": 3, "source": { "File": { "path": "" } } } ] }))
            verify(!JSL.isModifiedFile())
            verify(host.closeWindow())
        }
    }

    // The real Modbus transport on a pty to the simulated device.
    TestCase {
        id: wire
        name: "SelvoWire"
        when: windowShown

        property var host

        Component { id: wireHost; DeviceHost {} }

        function cleanup() {
            LINK.stop()
            LINK.useRecorder()
            DATA.clear()
        }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      30000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function test_readAndWriteOnTheWire() {
            verify(LINK.start())
            // The page reads the module as it opens: one retry, as in the program.
            LINK.useModbus(150, 1)
            JSL_Selvo.io.deviceHash = undefined
            // 2.1 counter, 1.1 resistance; X1 of input 1.1 = 100.0 (0x42C8 0x0000).
            verify(LINK.setHolding(0x0010, [3, 4, 5, 6, 3, 4, 3, 4, 5, 4, 3, 6, 3, 4, 3, 4]))
            verify(LINK.setHolding(0x0050, [0x42C8, 0]))
            verify(LINK.setHolding(0x0000, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]))
            host = createTemporaryObject(wireHost, root)
            var page = host.openEntry("qrc:/Devices/Selvo/SelvoXConfig.qml", {
                "parameters": { "hwType": 4096 },
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelvoXConfig"])
            tryVerify(function() { return host.stackNames().indexOf("WaitMsg") < 0 }, 30000)
            compare(page.comboBoxG11_18.currentIndex, 1)
            compare(page.comboBox_21.currentText, "Счетчик")
            compare(page.tableModel.get(0).X1, 100)
            compare(page.tableModel.get(15).KF, 16)
            verify(!JSL_Selvo.isModifiedDevice())
            page.tableModel.setProperty(15, "Uin", 3)
            page.tableModel.setProperty(15, "Y1", -2)
            host.back()
            waitStack(["Home", "ConfigDevSearch", "LoadProject"])
            compare(LINK.holding(0x001F, 1), [3])
            compare(LINK.holding(0x00AE, 2), [0xC000, 0])
            compare(LINK.holding(0x0050, 2), [0x42C8, 0])
        }

        // The test page's filters that the module refuses: the red line says so, and the row
        // shows the filter the module holds.
        function test_refusedFilters() {
            verify(LINK.start())
            // The page reads the module as it opens: one retry, as in the program.
            LINK.useModbus(150, 1)
            JSL_Selvo.io.deviceHash = undefined
            verify(LINK.setHolding(0x0000, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]))
            host = createTemporaryObject(wireHost, root)
            host.openEntry("qrc:/Devices/Selvo/SelvoXConfig.qml", {
                "parameters": { "hwType": 4096 },
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelvoXConfig"])
            tryVerify(function() { return host.stackNames().indexOf("WaitMsg") < 0 }, 30000)
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelvoXConfig", "SelvoXConfigDetail"])
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"])
            var page = host.page
            verify(!page.linkStatus.visible)
            verify(LINK.fault({ "kind": "exception", "code": 2, "function": 16 }))
            page.tableModel.setProperty(15, "KF", 40)
            mouseClick(page.saveButton)
            tryVerify(function() { return page.linkStatus.visible }, 10000)
            compare(page.linkStatus.text, "Не удалось записать значение в устройство: Modbus Exception Response.2")
            compare(LINK.holding(0x000F, 1), [16])
            tryCompare(page.tableModel.get(15), "KF", 16, 10000)
        }
    }
}
