import QtQuick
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
            tryVerify(function() { return JSON.stringify(host.stackNames()) === JSON.stringify(names) },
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
            JSL_Selka.deviceHash = undefined
            JSL_Selka.fileHash = undefined
            JSL_Selvo.deviceHash = undefined
            JSL_Selvo.fileHash = undefined
            JSL_Selmo.deviceHash = undefined
            JSL_Selmo.fileHash = undefined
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
                { tag: "failed", file: "missing/folder/close.vcfg", quits: 0 }
            ]
            for (var module in modules) {
                for (var i = 0; i < outcomes.length; ++i) {
                    rows.push({ "tag": module + ", " + outcomes[i].tag, "module": module,
                                "file": outcomes[i].file, "quits": outcomes[i].quits })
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
            waitStack(base([modules[data.module].page]))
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
}
