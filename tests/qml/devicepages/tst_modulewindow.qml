import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selka/logic.js" as JSL_Selka
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo
import "qrc:/Devices/Gavro/logic.js" as JSL_Gavro

// Device pages in the main window while it closes, and while a page waits: the save that
// the close question asks for ends behind its own wait page, and an exchange that ends
// while the user looks at the settings moves its own page once he is back.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        name: "ModuleWindow"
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

        // The I/O module sets: the entry page and a change of their configuration.
        readonly property var modules: ({
            "Selka": { "url": "qrc:/Devices/Selka/SelkaConfig.qml", "page": "SelkaConfig", "hwType": 4129,
                       "change": function(page) { page.tableModel.setProperty(6, "Default", 0) } },
            "Selvo": { "url": "qrc:/Devices/Selvo/SelvoXConfig.qml", "page": "SelvoXConfig", "hwType": 4096,
                       "change": function(page) { page.tableModel.setProperty(2, "Comment", "изменено") } },
            "Selmo": { "url": "qrc:/Devices/Selmo/SelmoConfig.qml", "page": "SelmoConfig", "hwType": 4145,
                       "change": function(page) { DATA.variable("Comment_1").value = "изменено" } }
        })

        function open(module) {
            var m = modules[module]
            config = host.openEntry(m.url, { "parameters": { "hwType": m.hwType } })
            tryVerify(function() { return RECORDER.requestCount > 0 })
            waitStack(base([m.page]))
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            RECORDER.setRegisters(0x0020, [1, 0, 1, 1, 0, 1, 1, 1])
            RECORDER.setRegisters(0x2000, [20, 150, 240, 3600, 1000, 2000, 3000, 230, 231, 232])
            JSL_Selka.io.deviceHash = undefined
            JSL_Selka.io.fileHash = undefined
            JSL_Selvo.io.deviceHash = undefined
            JSL_Selvo.io.fileHash = undefined
            JSL_Selmo.io.deviceHash = undefined
            JSL_Selmo.io.fileHash = undefined
            JSL_Gavro.phaseTest = 1
            TOOLS.fileAnswer = ""
            host = createTemporaryObject(hostComponent, root)
        }

        // Closing with a changed configuration asks; Yes saves behind the wait page "Запись
        // настроек в файл", which goes at every end of the save. Only a save that succeeded
        // ends the program; after a cancelled or failed one the user is back on his page.
        function test_closeSave_data() {
            var rows = []
            var outcomes = [
                { tag: "saved", file: "close.vcfg", quits: 1 },
                { tag: "cancelled", file: "", quits: 0 },
                { tag: "failed", file: "missing/folder/close.vcfg", quits: 0, error: true }
            ]
            for (var module in modules) {
                for (var i = 0; i < outcomes.length; ++i) {
                    rows.push({ "tag": module + ", " + outcomes[i].tag, "module": module,
                                "file": outcomes[i].file, "quits": outcomes[i].quits,
                                "error": outcomes[i].error === true })
                }
            }
            return rows
        }

        function test_closeSave(data) {
            open(data.module)
            TOOLS.fileAnswer = TOOLS.tempPath(data.module + ".vcfg")
            config.saveButton.clicked()
            waitStack(base([modules[data.module].page]))
            modules[data.module].change(config)
            verify(!host.closeWindow())
            verify(host.asking)
            TOOLS.fileAnswer = data.file === "" ? "" : TOOLS.tempPath(data.file)
            var dialogs = TOOLS.dialogs
            host.answerClose(true)
            compare(TOOLS.dialogs, dialogs + 1)
            // A save that failed says why, in place of its wait page.
            waitStack(base([modules[data.module].page].concat(data.error ? ["ErrorMsg"] : [])))
            tryCompare(host, "quits", data.quits)
            if (data.quits === 0) {
                verify(host.window.visible)
                verify(host.canBack())
                // What was not saved still counts as changed.
                verify(JSL.isModifiedFile())
            } else {
                verify(TOOLS.readFile(TOOLS.fileAnswer).length > 0)
            }
        }

        // A file transfer that fails says why on the error page, in the file's own words,
        // in place of its wait page: a save into a folder that cannot be written, a save on
        // a full disk, a read of a damaged file. The file that was there stays whole, the
        // values on the page stay, and the configuration still counts as unsaved.
        function test_fileFailureShown_data() {
            var failures = [
                { tag: "save where a file stands in place of the folder", save: true, target: "plain/saved.vcfg",
                  error: /^Не удалось сохранить файл .*plain\/saved\.vcfg: Not a directory$/ },
                { tag: "save on a full disk", save: true, target: "good.vcfg", limit: 20,
                  error: /^Не удалось сохранить файл .*good\.vcfg: File too large$/ },
                { tag: "read of a damaged file", save: false, target: "good.vcfg", damage: true,
                  error: /^Не удалось разобрать файл .*good\.vcfg: / }
            ]
            var rows = []
            for (var module in modules) {
                for (var i = 0; i < failures.length; ++i) {
                    var row = { "module": module }
                    for (var key in failures[i])
                        row[key] = failures[i][key]
                    row.tag = module + ", " + failures[i].tag
                    rows.push(row)
                }
            }
            return rows
        }

        function test_fileFailureShown(data) {
            open(data.module)
            var page = modules[data.module].page
            var good = TOOLS.tempPath(data.module + "-good.vcfg")
            verify(TOOLS.removeFile(good))
            TOOLS.fileAnswer = good
            config.saveButton.clicked()
            waitStack(base([page]))
            verify(!JSL.isModifiedFile())
            modules[data.module].change(config)
            if (typeof config.onApply === "function")
                config.onApply()
            verify(JSL.isModifiedFile())
            var kept = TOOLS.readFile(good)
            verify(kept.length > 0)
            if (data.damage) {
                kept = kept.substring(0, kept.length / 2)
                verify(TOOLS.writeFile(good, kept))
            }
            var target = data.target === "good.vcfg" ? good : TOOLS.tempPath(data.module + "-" + data.target)
            if (data.target.indexOf("plain/") === 0)
                verify(TOOLS.writeFile(TOOLS.tempPath(data.module + "-plain"), "a file, not a folder"))
            TOOLS.fileAnswer = target
            if (data.limit !== undefined)
                verify(TOOLS.limitFileSize(data.limit))
            if (data.save)
                config.saveButton.clicked()
            else
                config.loadButton.clicked()
            if (data.limit !== undefined)
                verify(TOOLS.limitFileSize(-1))
            waitStack(base([page, "ErrorMsg"]))
            var error = host.page
            verify(data.error.test(error.msgDetail), error.msgDetail)
            compare([error.title, error.msgTitle, error.previosCaption], ["Внимание", "Ошибка", "<<< Назад"])
            compare(TOOLS.readFile(good), kept)
            verify(JSL.isModifiedFile())
            // Back to the page, with the values as they were.
            verify(host.back())
            waitStack(base([page]))
            verify(JSL.isModifiedFile())
        }

        // A read whose dialog the user cancelled says nothing and leaves the page as it was.
        function test_fileReadCancelled_data() {
            var rows = []
            for (var module in modules)
                rows.push({ "tag": module, "module": module })
            return rows
        }

        function test_fileReadCancelled(data) {
            open(data.module)
            var page = modules[data.module].page
            modules[data.module].change(config)
            if (typeof config.onApply === "function")
                config.onApply()
            var hash = DATA.calcHash()
            TOOLS.fileAnswer = ""
            var dialogs = TOOLS.dialogs
            config.loadButton.clicked()
            compare(TOOLS.dialogs, dialogs + 1)
            waitStack(base([page]))
            compare(DATA.calcHash(), hash)
        }

        // Settings opened while a module page writes: the write's end leaves the settings
        // page to the user, and once he is back the wait page gives way as the page says.
        function test_settingsWhileWriting_data() {
            return [
                { tag: "Selvo detail, written", module: "Selvo", ok: true,
                  end: ["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"] },
                { tag: "Selvo detail, failed", module: "Selvo", ok: false,
                  end: ["SelvoXConfig", "SelvoXConfigDetail", "ErrorMsg"] },
                { tag: "Selka, written", module: "Selka", ok: true, end: ["SelkaConfig", "SelkaTest"] },
                { tag: "Gavro calibration, written", module: "Gavro", ok: true, end: ["GavroConfig", "CalibrationEnd"] },
                { tag: "Gavro calibration, failed", module: "Gavro", ok: false, end: ["GavroConfig", "ErrorMsg"] }
            ]
        }

        function test_settingsWhileWriting(data) {
            var waiting
            if (data.module === "Gavro") {
                config = host.openEntry("qrc:/Devices/Gavro/GavroConfig.qml", { "parameters": { "hwType": 769 } })
                tryVerify(function() { return !RECORDER.pending() })
                waitStack(base(["GavroConfig"]))
                waiting = base(["GavroConfig", "WaitMsg"])
            } else if (data.module === "Selvo") {
                open("Selvo")
                verify(host.forward())
                waitStack(base(["SelvoXConfig", "SelvoXConfigDetail"]))
                host.page.tableModel.setProperty(0, "KF", 7)
                waiting = base(["SelvoXConfig", "SelvoXConfigDetail", "WaitMsg"])
            } else {
                open("Selka")
                modules.Selka.change(config)
                waiting = base(["SelkaConfig", "WaitMsg"])
            }
            RECORDER.hold = true
            verify(host.forward())
            waitStack(waiting)
            mouseClick(host.control("settingsButton"))
            waitStack(waiting.concat(["Settings"]))
            RECORDER.finish(data.ok)
            wait(0)
            // The settings page stays the user's until he leaves it.
            waitStack(waiting.concat(["Settings"]))
            RECORDER.hold = false
            verify(host.back())
            waitStack(base(data.end))
            verify(host.canBack() || host.canForward())
        }
    }

    // The user closes the window while an exchange of the data source runs, on the real
    // Modbus transport on a pty to the simulated device: a read, a write that ends or
    // fails, a file save (the close arrives while its dialog is up) and a read of the DUI
    // host. Closing is refused with a message, as during a load; the exchange ends as it
    // would have, and the window, its pages and the data stay. Once it has ended, closing
    // asks as ever, and "Да" saves and then quits.
    TestCase {
        id: closing
        name: "CloseDuringExchange"
        when: windowShown

        property var host
        property var config
        // A close the test makes while a file dialog is up, and whether the window closed.
        property bool closeInDialog: false
        property var closedInDialog: undefined

        Component { id: closingHost; DeviceHost {} }

        Connections {
            target: TOOLS
            function onDialogShown() {
                if (!closing.closeInDialog)
                    return
                closing.closeInDialog = false
                closing.closedInDialog = closing.host.closeWindow()
            }
        }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      20000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function wire() {
            return { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" }
        }

        // Each module set: its page, its registers on the device before the read, and a
        // change of a value it writes to the module (variable, register, new value) with the
        // start of the write request that carries it.
        readonly property var modules: ({
            "Selvo": { "url": "qrc:/Devices/Selvo/SelvoXConfig.qml", "page": "SelvoXConfig", "hwType": 4096,
                       "registers": [[0x0000, [5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]],
                                     [0x0010, [1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3]]],
                       "read": ["KF_1_1", 5], "written": ["KF_2_8", 0x000F, 7], "writeOf": "100000",
                       "change": function(page) { page.tableModel.setProperty(15, "KF", 7) } },
            "Selka": { "url": "qrc:/Devices/Selka/SelkaConfig.qml", "page": "SelkaConfig", "hwType": 4129,
                       "registers": [[0x0020, [1, 1, 0, 1, 1, 1, 1, 1]]],
                       "read": ["Default_3", 0], "written": ["Default_7", 0x0026, 0], "writeOf": "100020",
                       "change": function(page) { page.tableModel.setProperty(6, "Default", 0) } },
            "Selmo": { "url": "qrc:/Devices/Selmo/SelmoConfig.qml", "page": "SelmoConfig", "hwType": 4145,
                       "registers": [[0x0010, [1, 1, 1, 1, 1, 1, 1, 1]], [0x00A0, [1, 1, 1, 0, 1]]],
                       "read": ["Default_4", 0], "written": ["Default_2", 0x00A1, 0], "writeOf": "1000a0",
                       "change": function(page) { DATA.variable("Default_2").value = 0 } }
        })

        function initTestCase() {
            verify(LINK.start())
        }

        function init() {
            // Long enough for an answer the device keeps back while the test closes.
            LINK.useModbus(5000)
            verify(LINK.clear())
            JSL_Selka.io.deviceHash = undefined
            JSL_Selka.io.fileHash = undefined
            JSL_Selvo.io.deviceHash = undefined
            JSL_Selvo.io.fileHash = undefined
            JSL_Selmo.io.deviceHash = undefined
            JSL_Selmo.io.fileHash = undefined
            TOOLS.fileAnswer = ""
            closeInDialog = false
            closedInDialog = undefined
            host = createTemporaryObject(closingHost, root)
        }

        function cleanup() {
            // The answer kept back, if any, goes before the next case.
            LINK.command({ "cmd": "release" })
            if (host && host.stackView && host.stackNames().indexOf("Constructor") >= 0) {
                host.stackView.pop(null, StackView.Immediate)
                tryVerify(function() { return !host.stackView.busy })
            }
            DATA.clear()
            DATA.resume()
        }

        function cleanupTestCase() {
            LINK.useRecorder()
        }

        // The device keeps back its answer to the next request whose PDU begins so.
        function keepAnswerTo(pdu) {
            verify(LINK.command({ "cmd": "fault", "kind": "park", "prefix": pdu }).ok)
        }

        // Once the device has the request whose PDU begins so, the answer kept back goes.
        function releaseAnswerTo(pdu) {
            tryVerify(function() {
                return LINK.requests().some(function(adu) { return adu.substr(2, pdu.length) === pdu })
            }, 10000, "the device got no request " + pdu)
            verify(LINK.command({ "cmd": "release" }).ok)
        }

        // Closing now is refused with the message of a load: no question, no end.
        function refusedToClose() {
            var questions = host.questions
            verify(!host.closeWindow(), "the window closed during an exchange")
            var box = host.dialog("blockCloseDlg")
            tryCompare(box, "opened", true)
            compare(host.questions, questions)
            compare(host.quits, 0)
            verify(host.window.visible)
            keyClick(Qt.Key_Escape)
            tryCompare(box, "visible", false)
        }

        function savedValue(path, name) {
            var entries = JSON.parse(TOOLS.readFile(path))
            for (var i = 0; i < entries.length; ++i) {
                if (entries[i].name === name)
                    return entries[i].value
            }
            return undefined
        }

        function openModule(module) {
            var m = modules[module]
            for (var i = 0; i < m.registers.length; ++i)
                verify(LINK.setHolding(m.registers[i][0], m.registers[i][1]))
            config = host.openEntry(m.url, { "parameters": { "hwType": m.hwType }, "connection": wire() })
        }

        function test_closeDuringExchange_data() {
            var rows = []
            for (var module in modules) {
                rows.push({ tag: module + ", during its first read", module: module, exchange: "read" })
                rows.push({ tag: module + ", during a write that ends", module: module, exchange: "write", ok: true })
                rows.push({ tag: module + ", during a write that fails", module: module, exchange: "write", ok: false })
                rows.push({ tag: module + ", during a file save", module: module, exchange: "save" })
            }
            rows.push({ tag: "DUI host, during its read", exchange: "host read" })
            return rows
        }

        function test_closeDuringExchange(data) {
            if (data.exchange === "host read") {
                closeDuringHostRead()
                return
            }
            var m = modules[data.module]
            if (data.exchange === "read")
                keepAnswerTo("03")
            openModule(data.module)
            if (data.exchange === "read") {
                waitStack(base([m.page, "WaitMsg"]))
                refusedToClose()
                releaseAnswerTo("03")
            }
            waitStack(base([m.page]))
            compare(DATA.variable(m.read[0]).value, m.read[1])
            var file = TOOLS.tempPath(data.module + "-closing.vcfg")
            verify(TOOLS.removeFile(file))
            if (data.exchange === "read") {
                // Nothing was ever saved: the window closes without a question.
                verify(host.closeWindow())
                compare(host.questions, 0)
                return
            }

            TOOLS.fileAnswer = file
            config.saveButton.clicked()
            waitStack(base([m.page]))
            m.change(config)
            if (data.exchange === "save") {
                closeInDialog = true
                TOOLS.fileAnswer = file
                config.saveButton.clicked()
                compare(closedInDialog, false, "the window closed during the save")
                tryCompare(host.dialog("blockCloseDlg"), "opened", true)
                keyClick(Qt.Key_Escape)
                waitStack(base([m.page]))
                compare(host.questions, 0)
                compare(host.quits, 0)
                verify(host.window.visible)
                // The save went on: the file holds the change, and nothing is left unsaved.
                compare(savedValue(file, m.written[0]), String(m.written[2]))
                verify(!JSL.isModifiedFile())
                return
            }

            // Back writes the change to the module under the wait page; the close comes
            // while the module has not answered.
            if (data.ok)
                keepAnswerTo(m.writeOf)
            else
                verify(LINK.command({ "cmd": "fault", "kind": "exception", "code": 4, "prefix": m.writeOf }).ok)
            verify(host.back())
            refusedToClose()
            if (data.ok) {
                releaseAnswerTo(m.writeOf)
                waitStack(base([]))
                compare(LINK.holding(m.written[1], 1), [m.written[2]])
            } else {
                waitStack(base([m.page, "ErrorMsg"]))
                verify(host.canBack())
                verify(LINK.holding(m.written[1], 1)[0] !== m.written[2])
                verify(JSL.isModifiedDevice())
            }
            compare(DATA.variable(m.written[0]).value, m.written[2])
            // Now the question, and "Да" saves what the user changed and then quits.
            verify(!host.closeWindow())
            tryCompare(host, "asking", true)
            host.answerClose(true)
            tryCompare(host, "quits", 1)
            compare(savedValue(file, m.written[0]), String(m.written[2]))
        }

        function closeDuringHostRead() {
            DEVICE.dataSource = DATA
            var description = JSON.stringify({ "version": 3, "hmi": { "-2": {
                "data": [{ "name": "m1", "group": "Main1", "type": "ushort", "value": 0,
                           "source": { "modbus": { "register": 20 } } }],
                "ui": { "initial": "config", "screens": { "config": { "caption": "Настройки", "content": [] } } } } } })
            var app = host.openEntry("qrc:/Constructor.qml", {
                "configFile": description, "device": DEVICE, "showPreloads": false, "isConstructor": false,
                "start": "screen", "entropy": 16, "connection": wire() })
            waitStack(base(["Constructor"]))
            tryVerify(function() { return app.stack.currentItem && app.stack.currentItem.lock !== undefined })
            var screen = app.stack.currentItem
            verify(LINK.setHolding(20, [77]))
            keepAnswerTo("03")
            app.asyncReadFromDevice(screen, "", 0)
            verify(screen.lock.visible)
            refusedToClose()
            releaseAnswerTo("03")
            tryCompare(screen.lock, "visible", false, 10000)
            compare(DATA.variable("m1").value, 77)
            compare(host.stackNames(), base(["Constructor"]))
            // The read over, the window closes.
            verify(host.closeWindow())
        }
    }
}
