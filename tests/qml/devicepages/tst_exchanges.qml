import QtQuick
import QtTest
import "../common"
import "qrc:/logic.js" as JSL

// One synchronisation of the data source at a time, through the page library: an exchange
// asked for while another runs waits its turn, and each end handler hears its own end
// only, not another exchange's, nor another transport's. DATA has the real file transport
// and the recording Modbus transport; the exchanges run under the main window's stack.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "Exchanges"
        when: windowShown

        property var host
        // What the end handlers heard, in order: "<name> <ok>".
        property var heard: []
        // Run while a file dialog is up.
        property var inDialog: null
        // The windows gone, by name, in order.
        property var windowEnds: []

        Component { id: hostComponent; DeviceHost {} }

        Connections {
            target: TOOLS
            function onDialogShown() {
                if (typeof test.inDialog === "function")
                    test.inDialog()
            }
        }

        function ending(name) {
            return function (ok) { test.heard = test.heard.concat([name + " " + ok]) }
        }

        function load() {
            verify(DATA.loadFromObj({ "data": [
                { "name": "a", "group": "A", "type": "ushort", "value": 1,
                  "source": { "modbus": { "register": 1 }, "File": { "path": "" } } },
                { "name": "b", "group": "B", "type": "ushort", "value": 2,
                  "source": { "modbus": { "register": 2 }, "File": { "path": "" } } },
                { "name": "live", "group": "Live", "type": "ushort", "value": 0,
                  "source": { "modbus": { "register": 3, "period": 100 } } }
            ] }))
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = true
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            TOOLS.fileAnswer = ""
            heard = []
            inDialog = null
            host = createTemporaryObject(hostComponent, root)
            host.start()
            load()
        }

        function cleanup() {
            inDialog = null
            JSL.exchangeLimit = 0
            RECORDER.hold = false
            DATA.clear()
            DATA.resume()
        }

        function waitPages() {
            tryVerify(function () { return !host.stackView.busy })
            return host.stackNames().filter(function (name) { return name === "WaitMsg" }).length
        }

        // The second waits until the first has ended, its wait page too; the first's end
        // reaches the first only.
        function test_secondWaitsItsTurn() {
            var started = []
            JSL.syncUnderWait(DATA, "Первый", ending("first"), function () {
                started.push("first")
                DATA.syncFrom("modbus", ["A"])
            }, "modbus")
            JSL.syncUnderWait(DATA, "Второй", ending("second"), function () {
                started.push("second")
                DATA.syncTo("modbus", ["B"])
            }, "modbus")
            compare(started, ["first"])
            verify(JSL.exchangeBusy())
            compare(waitPages(), 1)
            RECORDER.finish(false)
            compare(heard, ["first false"])
            tryCompare(RECORDER, "requestCount", 2)
            compare(started, ["first", "second"])
            compare(RECORDER.requests()[1].names, ["b"])
            compare(waitPages(), 2)
            RECORDER.finish(true)
            compare(heard, ["first false", "second true"])
            verify(!JSL.exchangeBusy())
        }

        // A file save whose dialog is up while a Modbus exchange it did not start ends (a
        // test page's polling losing its link): the save hears its own end only.
        function test_endOfAnotherTransportIsNotTaken() {
            RECORDER.setRegisters(1, [9])
            DATA.syncFrom("modbus", ["A"])
            verify(RECORDER.pending())
            var file = TOOLS.tempPath("exchanges.vcfg")
            verify(TOOLS.removeFile(file))
            TOOLS.fileAnswer = file
            inDialog = function () { RECORDER.finish(false) }
            JSL.syncUnderWait(DATA, "Запись настроек в файл", ending("save"), function () {
                DATA.syncTo("file", ["A", "B"])
            }, "file")
            compare(heard, ["save true"])
            verify(TOOLS.readFile(file).length > 0)
            verify(!JSL.exchangeBusy())
        }

        // An exchange that is stopped from outside ends as failed instead of waiting for ever;
        // a stop of another transport leaves it running.
        function test_stoppedExchangeEnds_data() {
            return [
                { tag: "its transport stopped", stop: function () { DATA.syncStop("modbus") }, heard: ["read false"] },
                { tag: "every transport stopped", stop: function () { DATA.suspend() }, heard: ["read false"] },
                { tag: "a new description", stop: function () { test.load() }, heard: ["read false"] },
                { tag: "another transport stopped", stop: function () { DATA.syncStop("file") }, heard: [] }
            ]
        }

        function test_stoppedExchangeEnds(data) {
            JSL.exchange(DATA, "modbus", ending("read"), function () {
                // What its own start stops is no stop of it.
                DATA.syncStop("modbus")
                DATA.syncFrom("modbus", ["A"])
            })
            verify(JSL.exchangeBusy())
            data.stop()
            compare(heard, data.heard)
            compare(JSL.exchangeBusy(), data.heard.length === 0)
        }

        // An exchange that could not start ends at once as failed, and the next one runs.
        function test_startThatFails() {
            JSL.exchange(DATA, "modbus", ending("refused"), function () { return false })
            compare(heard, ["refused false"])
            verify(!JSL.exchangeBusy())
            JSL.exchange(DATA, "modbus", ending("thrown"), function () { throw new Error("no link") })
            compare(heard, ["refused false", "thrown false"])
            verify(!JSL.exchangeBusy())
        }

        // An owner that goes takes its exchanges out of turn: no end reaches them, and the
        // next one runs.
        function test_dropped() {
            var first = JSL.exchange(DATA, "modbus", ending("first"), function () { DATA.syncFrom("modbus", ["A"]) })
            var waiting = JSL.exchange(DATA, "modbus", ending("waiting"), function () { DATA.syncFrom("modbus", ["A"]) })
            var third = JSL.exchange(DATA, "modbus", ending("third"), function () { DATA.syncFrom("modbus", ["B"]) })
            JSL.dropExchange(waiting)
            JSL.dropExchange(first)
            // The third joins the read the first left running.
            tryCompare(RECORDER, "requestCount", 2)
            compare(RECORDER.requests()[1].names, ["b"])
            verify(JSL.exchangeRunning(third))
            RECORDER.finish(true)
            compare(heard, ["third true"])
            verify(!JSL.exchangePending(first) && !JSL.exchangePending(waiting) && !JSL.exchangePending(third))
        }

        // A transport that never ends an exchange (the recorder keeps it open): closing is
        // refused while it runs; at its limit it is stopped and failed, the page says so, the
        // log says why, and the window closes.
        function test_exchangeWithoutEndEndsAtItsLimit() {
            JSL.exchangeLimit = 1500
            // The log says why.
            ignoreWarning("Exchange of modbus got no end within 1500 ms: it is stopped and failed")
            ignoreWarning("Synchronisation of modbus did not end within 1500 ms; it is stopped")
            JSL.readFromDevice("A")
            tryVerify(function () { return waitPages() === 1 })
            verify(!host.closeWindow(), "the window closed during an exchange")
            var box = host.dialog("blockCloseDlg")
            tryCompare(box, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(box, "visible", false)
            tryVerify(function () { return !JSL.exchangeBusy() }, 5000)
            tryVerify(function () {
                var names = host.stackNames()
                return !host.stackView.busy && names[names.length - 1] === "ErrorMsg"
            }, 5000, JSON.stringify(host.stackNames()))
            compare(host.page.msgDetail, "Не удалось выполнить чтение из устройства")
            compare(waitPages(), 0)
            verify(RECORDER.log().indexOf("modbus syncStop") !== -1)
            verify(host.closeWindow())
        }

        // The next exchange after one that reached its limit runs and ends as usual; a late
        // end of the stopped one reaches nobody.
        function test_nextAfterALimit() {
            JSL.exchangeLimit = 300
            JSL.exchange(DATA, "modbus", function (ok) {
                // The next one takes the limit its data source gives.
                JSL.exchangeLimit = 0
                ending("stuck")(ok)
            }, function () { DATA.syncFrom("modbus", ["A"]) })
            JSL.exchange(DATA, "modbus", ending("next"), function () { DATA.syncFrom("modbus", ["B"]) })
            tryCompare(test, "heard", ["stuck false"], 5000)
            tryCompare(RECORDER, "requestCount", 2)
            RECORDER.finish(true)
            compare(heard, ["stuck false", "next true"])
            verify(!JSL.exchangeBusy())
        }

        // A read asked for while the transport polls has an end of its own.
        function test_readWhilePollingEnds() {
            RECORDER.hold = false
            DATA.syncFrom("modbus", ["Live"])
            tryVerify(function () { return !RECORDER.pending() })
            JSL.syncUnderWait(DATA, "Чтение", ending("read"), function () { DATA.syncFrom("modbus", ["A"]) }, "modbus")
            tryCompare(test, "heard", ["read true"])
            verify(!JSL.exchangeBusy())
        }

        // An exchange of a transport the data source lacks ends at once, failed.
        function test_missingTransportEnds() {
            JSL.exchange(DATA, "dui", ending("dui"), function () { DATA.syncFrom("dui") })
            compare(heard, ["dui false"])
            verify(!JSL.exchangeBusy())
        }

        // Exchanges of a window that is gone neither hold the next window's closing nor end
        // into its pages.
        function test_windowGone() {
            JSL.syncUnderWait(DATA, "Ждите", ending("old"), function () { DATA.syncFrom("modbus", ["A"]) }, "modbus")
            verify(JSL.exchangeBusy())
            host.openWindow()
            verify(!JSL.exchangeBusy())
            RECORDER.finish(false)
            compare(heard, [])
            compare(host.stackNames(), ["Home"])
        }

        // A host ended with its test, or one that opens a window anew, leaves no window of
        // its to be deleted later inside the next window's waits: the next window opens
        // once the one before is gone with its pages.
        function test_windowGoneBeforeTheNextOpens_data() {
            return [{ tag: "a window anew" }, { tag: "the host ended" }]
        }

        function test_windowGoneBeforeTheNextOpens(data) {
            test.windowEnds = []
            var first = hostComponent.createObject(root)
            windowEnd.createObject(first.window, { "name": "first" })
            if (data.tag === "a window anew") {
                first.openWindow()
                compare(test.windowEnds, ["first"])
                windowEnd.createObject(first.window, { "name": "second" })
                first.destroy()
            } else {
                first.destroy()
            }
            var next = createTemporaryObject(hostComponent, root)
            verify(next.window !== null)
            verify(test.windowEnds.indexOf(data.tag === "a window anew" ? "second" : "first") >= 0,
                   "the window before stood when the next opened: " + test.windowEnds.join())
        }

        // Notes its window's end: made a child of the window, it goes with it.
        Component {
            id: windowEnd
            QtObject {
                property string name
                Component.onDestruction: test.windowEnds = test.windowEnds.concat([name])
            }
        }
    }
}
