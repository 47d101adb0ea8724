import QtQuick
import QtTest
import "../common"
import "qrc:/Devices/Selka/logic.js" as JSL_Selka
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo
import "qrc:/Devices/Gavro/logic.js" as JSL_Gavro

// Device pages in the main window under a double click: on a page that moves the stack by
// itself, the click that lands on the page it brought does nothing.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "DoubleForward"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost {} }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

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
            // Inputs 1.1 and 1.2 of both modules measure voltage; Selka's defaults.
            RECORDER.setRegisters(0x0010, [1, 1])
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

        // An entry page whose first read has ended.
        function openSet(url, hwType, page) {
            host.openEntry(url, { "parameters": { "hwType": hwType } })
            tryVerify(function() { return RECORDER.requestCount > 0 && !RECORDER.pending() })
            waitStack(base([page]))
            return host.page
        }

        function forwardTo(names) {
            verify(host.forward())
            waitStack(names)
            return host.page
        }

        // The pages whose Forward moves the stack by itself, each reached as the user reaches
        // it: `reach` returns with the page on top, `end` is the stack one Forward leaves and
        // `writes` the write requests it makes.
        readonly property var movers: [
            { tag: "Pirra, Калибровка", end: base(["CalibrationStart", "PirraConfig"]), writes: 1,
              reach: function() {
                  host.openEntry("qrc:/Devices/Pirra/CalibrationStart.qml", { "parameters": { "hwType": 512 } })
                  waitStack(base(["CalibrationStart"]))
              } },
            { tag: "Pirra, Далее", end: base(["CalibrationStart", "PirraConfig", "CalibrationEnd"]), writes: 1,
              reach: function() {
                  host.openEntry("qrc:/Devices/Pirra/CalibrationStart.qml", { "parameters": { "hwType": 512 } })
                  waitStack(base(["CalibrationStart"]))
                  forwardTo(base(["CalibrationStart", "PirraConfig"]))
              } },
            { tag: "Gavro, Калибровка", end: base(["GavroConfig", "CalibrationEnd"]), writes: 1,
              reach: function() {
                  openSet("qrc:/Devices/Gavro/GavroConfig.qml", 769, "GavroConfig")
              } },
            { tag: "Selka, Далее", end: base(["SelkaConfig", "SelkaTest"]), writes: 1,
              reach: function() {
                  var config = openSet("qrc:/Devices/Selka/SelkaConfig.qml", 4129, "SelkaConfig")
                  config.tableModel.setProperty(1, "Default", 1)
              } },
            { tag: "Selvo, Тестирование", end: base(["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"]), writes: 1,
              reach: function() {
                  openSet("qrc:/Devices/Selvo/SelvoXConfig.qml", 4096, "SelvoXConfig")
                  forwardTo(base(["SelvoXConfig", "SelvoXConfigDetail"])).tableModel.setProperty(0, "KF", 7)
              } },
            { tag: "Selmo, Тестирование", end: base(["SelmoConfig", "SelmoConfigDetail", "SelmoTest"]), writes: 1,
              reach: function() {
                  openSet("qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
                  forwardTo(base(["SelmoConfig", "SelmoConfigDetail"])).tableModel.setProperty(0, "KF", 7)
              } },
            { tag: "Lumo-3, Калибровка", end: base(["CalibrationStart", "Lumo3Config"]), writes: 1,
              reach: function() {
                  host.openEntry("qrc:/Devices/Lumo3/CalibrationStart.qml", { "parameters": { "hwType": 259 } })
                  waitStack(base(["CalibrationStart"]))
              } },
            { tag: "Lumo-3, Далее", end: base(["CalibrationStart", "Lumo3Config", "CalibrationEnd"]), writes: 1,
              reach: function() {
                  host.openEntry("qrc:/Devices/Lumo3/CalibrationStart.qml", { "parameters": { "hwType": 259 } })
                  waitStack(base(["CalibrationStart"]))
                  forwardTo(base(["CalibrationStart", "Lumo3Config"]))
              } },
            { tag: "Bremo, Калибровка", end: base(["CalibrationStart", "BremoConfig"]), writes: 1,
              reach: function() {
                  host.openEntry("qrc:/Devices/Bremo-1b1/CalibrationStart.qml", { "parameters": { "hwType": 433 } })
                  waitStack(base(["CalibrationStart"]))
              } },
            { tag: "Tester, Калибровка", end: base(["CalibrationStart", "TestCalConfig"]), writes: 1,
              reach: function() {
                  host.openEntry("qrc:/Devices/TestCal/CalibrationStart.qml", { "parameters": { "hwType": 65534 } })
                  waitStack(base(["CalibrationStart"]))
              } }
        ]

        // The ways a second click follows the first: back to back and as one double click,
        // with a device that answers at once, and, with one that answers a moment later, the
        // moment the page the first one brought stands.
        function test_doubleForward_data() {
            var rows = []
            var ways = ["two clicks", "double click", "click as the page arrives"]
            for (var i = 0; i < movers.length; ++i) {
                for (var w = 0; w < ways.length; ++w)
                    rows.push({ "tag": movers[i].tag + ", " + ways[w], "mover": i, "how": ways[w] })
            }
            return rows
        }

        function test_doubleForward(data) {
            var mover = movers[data.mover]
            mover.reach()
            RECORDER.clear()
            RECORDER.endInCall = data.how !== "click as the page arrives"
            // The window's own pause after a page arrives, as the program has it. A click that
            // follows the page's arrival is the second of a double click only while it lands
            // within that pause: on a crowded machine this test may be held up for seconds
            // between seeing the page and clicking, so it gets a pause longer than any such
            // hold-up, and the program's own once the click has landed.
            var arriving = data.how === "click as the page arrives"
            host.window.settleInterval = arriving ? 60000 : Qt.styleHints.mouseDoubleClickInterval
            tryVerify(function() { return host.window.navigationSettled })
            var button = host.control("forwardButton")
            var first = host.page
            if (data.how === "two clicks") {
                mouseClick(button)
                mouseClick(button)
            } else if (data.how === "double click") {
                mouseDoubleClickSequence(button)
            } else {
                mouseClick(button)
                tryVerify(function() { return host.page !== first && !host.stackView.busy
                                              && host.page.forwardVisible === true })
                verify(Date.now() - host.window.moveDoneAt < host.window.settleInterval, "the click lands in the pause")
                mouseClick(button)
            }
            waitStack(mover.end)
            tryVerify(function() { return !RECORDER.pending() })
            compare(RECORDER.writes().length, mover.writes)
            host.window.settleInterval = Qt.styleHints.mouseDoubleClickInterval
            // A moment later the page that came is still there.
            tryVerify(function() { return host.window.navigationSettled }, host.window.settleInterval + 5000)
            compare(host.stackNames(), mover.end)
        }
    }
}
