import QtQuick
import QtQuick.Controls
import Brantel
import "qrc:/logic.js" as JSL
import "../common"
import "../dui"

Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app; anchors.fill: parent }

    // The main window's stack, where error pages go.
    MainStack { id: mainStack; visible: false }

    DuiCase {
        name: "Api"
        host: app
        when: windowShown

        readonly property string readCaption: "Подождите, идет загрузка переменных из устройства"
        readonly property string writeCaption: "Подождите, идет запись переменных в устройство"
        readonly property string readError: "Не удалось прочитать настройки из устройства"
        readonly property string writeError: "Не удалось записать настройки в контроллер"

        function clearLog() {
            RECORDER.clear()
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            API.protect.reset()
            mainStack.reset()
        }

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            if (RECORDER.pending())
                RECORDER.finish(false)
            API.protect.reset()
        }

        function sections() {
            return Object.keys(API.protect.data)
        }

        function lockOf(screen) {
            return findChild(screen, "longOperation")
        }

        function test_sections_data() {
            return [
                { tag: "empty uid", begin: [""], end: [], error: "Critical section uid is empty" },
                { tag: "null uid", begin: [null], end: [], error: "Critical section uid is empty" },
                { tag: "twice", begin: ["s", "s"], end: [], error: "Critical section \"s\" already activated",
                  left: ["s"] },
                { tag: "never entered", begin: [], end: ["n"], error: "Critical section \"n\" doesn't exist" },
                { tag: "end empty uid", begin: [], end: [0], error: "Critical section uid is empty" },
                { tag: "in and out", begin: ["a", "b"], end: ["a"], error: null, left: ["b"] }
            ]
        }

        // Reported to the handler with the result false, or thrown to the caller without one.
        function test_sections(data) {
            for (const withHandler of [true, false]) {
                API.protect.reset()
                const reported = []
                const handler = withHandler ? function(error) { reported.push(error.message) } : undefined
                let thrown = null
                const results = []
                try {
                    for (const uid of data.begin)
                        results.push(API.protect.beginCriticalSection(uid, handler))
                    for (const uid of data.end)
                        results.push(API.protect.endCriticalSection(uid, handler))
                } catch (e) {
                    thrown = e.message
                }
                if (data.error === null) {
                    compare(results, [true, true, true])
                    compare(thrown, null)
                } else if (withHandler) {
                    compare(reported, [data.error])
                    compare(results[results.length - 1], false)
                } else {
                    compare(thrown, data.error)
                }
                compare(sections(), data.left === undefined ? [] : data.left)
            }
        }

        function test_createTimer_data() {
            return [
                { tag: "defaults", args: [], interval: 1000, repeat: true, running: true },
                { tag: "single shot, stopped", args: [500, false, false], interval: 500, repeat: false, running: false }
            ]
        }

        function test_createTimer(data) {
            const screen = openScreen("tasks.json")
            const timer = API.dui.createTimer.apply(null, [screen].concat(data.args))
            compare(timer.interval, data.interval)
            compare(timer.repeat, data.repeat)
            compare(timer.running, data.running)
            timer.destroy()
        }

        function test_operations_data() {
            const all = "a0,b1,c2,d3,e4,f5"
            return [
                { tag: "read all, locked", op: "asyncRead", names: [], interval: -1, timeout: 5000,
                  caption: readCaption, lines: ["modbus syncStop", "modbus suspend", "modbus sync from " + all, "modbus resume"] },
                { tag: "read group, silent", op: "asyncRead", names: "Main", interval: -2,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync from a0,b1", "modbus resume"] },
                { tag: "read a list", op: "asyncRead", names: ["b1", "Other"], interval: undefined,
                  caption: readCaption,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync from b1,c2,d3,e4,f5", "modbus resume"] },
                // a0 is polled: the write ends because the data source is suspended.
                { tag: "write group, locked", op: "asyncWrite", names: "Main", interval: -1, timeout: 5000,
                  caption: writeCaption,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync to a0,b1", "modbus syncStop", "modbus resume"] },
                { tag: "write all, silent", op: "asyncWrite", names: undefined, interval: -3,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync to " + all, "modbus syncStop", "modbus resume"] }
            ]
        }

        // The lock shows while the device is at work, and the data source is itself again after.
        function test_operations(data) {
            const screen = openScreen("tasks.json")
            RECORDER.hold = true
            verify(API.quorvel.device[data.op](screen, data.names, data.interval, data.timeout))
            compare(lockOf(screen).visible, data.caption !== undefined)
            if (data.caption !== undefined)
                compare(findChild(screen, "lockTitle").text, data.caption)
            compare(sections(), ["API.quorvel.device." + data.op])
            RECORDER.finish(true)
            compare(lockOf(screen).visible, false)
            compare(sections(), [])
            compare(RECORDER.log(), data.lines)
            compare(DATA.isSuspend, false)
            compare(mainStack.errors(), [])
        }

        function test_failures_data() {
            return [
                { tag: "read, no name matches", op: "asyncRead", names: "zz", error: readError, endInCall: true,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync from ", "modbus resume"] },
                { tag: "write, no name matches", op: "asyncWrite", names: ["zz"], error: writeError, endInCall: true,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync to ", "modbus syncStop", "modbus resume"] },
                { tag: "read fails", op: "asyncRead", names: "Main", error: readError, ok: false,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync from a0,b1", "modbus resume"] },
                { tag: "write fails", op: "asyncWrite", names: "Main", error: writeError, ok: false,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync to a0,b1", "modbus syncStop", "modbus resume"] }
            ]
        }

        // An end with false: the error page, the lock gone, the section free, DATA resumed.
        function test_failures(data) {
            const screen = openScreen("tasks.json")
            RECORDER.ok = data.ok === undefined
            if (data.endInCall) {
                // Ends inside the begin, which still answers for its start.
                verify(API.quorvel.device[data.op](screen, data.names, -1, 5000))
            } else {
                RECORDER.hold = true
                verify(API.quorvel.device[data.op](screen, data.names, -1, 5000))
                RECORDER.finish(false)
            }
            compare(mainStack.errors(), [data.error])
            verify(API.quorvel.ui.isError)
            compare(lockOf(screen).visible, false)
            compare(sections(), [])
            compare(RECORDER.log(), data.lines)
            compare(DATA.isSuspend, false)
        }

        // A value a script gave that its variable could not hold: sent, the variable would
        // carry its old value. The write is refused with the reason, and nothing goes out.
        function test_refusedValueIsNotWritten_data() {
            return [
                { tag: "its group", names: "Main" },
                { tag: "all", names: undefined },
                { tag: "another group", names: "Other", written: true }
            ]
        }

        function test_refusedValueIsNotWritten(data) {
            const screen = openScreen("tasks.json")
            DATA.variable("b1").value = 70000
            compare(DATA.variable("b1").refusal, "70000 не помещается в тип ushort: допустимо от 0 до 65535")
            RECORDER.hold = true
            const started = API.quorvel.device.asyncWrite(screen, data.names, -1, 5000)
            if (data.written) {
                verify(started)
                compare(RECORDER.requestCount, 1)
                RECORDER.finish(true)
                compare(RECORDER.log(), ["modbus syncStop", "modbus suspend", "modbus sync to c2,d3,e4,f5",
                                         "modbus syncStop", "modbus resume"])
                compare(mainStack.errors(), [])
            } else {
                verify(!started)
                compare(mainStack.errors(), [writeError + "\nb1: 70000 не помещается в тип ushort: допустимо от 0 до 65535"])
                compare(RECORDER.log(), [])
            }
            compare(lockOf(screen).visible, false)
            compare(sections(), [])
            compare(DATA.isSuspend, false)
            // A value it holds ends the refusal.
            DATA.variable("b1").value = 7
            compare(DATA.variable("b1").refusal, "")
        }

        function test_timeout_data() {
            return [
                { tag: "read", op: "asyncRead", error: readError,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync from a0,b1", "modbus resume"] },
                { tag: "write", op: "asyncWrite", error: writeError,
                  lines: ["modbus syncStop", "modbus suspend", "modbus sync to a0,b1", "modbus resume"] }
            ]
        }

        // A held end: the time-out shows the error page and frees everything; the late end is ignored.
        function test_timeout(data) {
            const screen = openScreen("tasks.json")
            RECORDER.hold = true
            verify(API.quorvel.device[data.op](screen, "Main", -1, 50))
            verify(lockOf(screen).visible)
            tryCompare(lockOf(screen), "visible", false)
            compare(mainStack.errors(), [data.error])
            compare(sections(), [])
            compare(RECORDER.log(), data.lines)
            mainStack.pop(StackView.Immediate)
            RECORDER.finish(true)
            DATA.syncEnd(true)
            compare(mainStack.errors(), [])
            compare(sections(), [])
            compare(RECORDER.log(), data.lines)
            // Nothing is left to hold the next run.
            RECORDER.hold = false
            verify(API.quorvel.device[data.op](screen, "Main", -1, 5000))
            tryCompare(RECORDER, "requestCount", 2)
            tryVerify(function() { return sections().length === 0 })
            compare(mainStack.errors(), [])
        }

        // A second start while the first waits is refused; the first goes on.
        function test_secondRunRefused() {
            const screen = openScreen("tasks.json")
            RECORDER.hold = true
            verify(API.quorvel.device.asyncRead(screen, "Main", -1, 5000))
            compare(API.quorvel.device.asyncRead(screen, "Main", -1, 5000), false)
            compare(mainStack.errors(), [readError])
            verify(lockOf(screen).visible)
            compare(RECORDER.requestCount, 1)
            RECORDER.finish(true)
            compare(lockOf(screen).visible, false)
            compare(sections(), [])
            compare(DATA.isSuspend, false)
        }

        function test_repeat_data() {
            return [
                { tag: "failure ends it", timeout: 5000, end: function() { RECORDER.finish(false) } },
                { tag: "time-out ends it", timeout: 100, end: function() {} }
            ]
        }

        // A successful end starts the next run from a new timer; a failure or a time-out stops.
        function test_repeat(data) {
            const screen = openScreen("tasks.json")
            RECORDER.hold = true
            verify(API.quorvel.device.asyncRead(screen, "Main", 0, data.timeout))
            compare(lockOf(screen).visible, false)
            compare(RECORDER.requestCount, 1)
            RECORDER.finish(true)
            compare(sections(), [])
            tryCompare(RECORDER, "requestCount", 2)
            compare(sections(), ["API.quorvel.device.asyncRead"])
            compare(mainStack.errors(), [])
            data.end()
            tryCompare(mainStack, "depth", 2)
            compare(mainStack.errors(), [readError])
            compare(sections(), [])
            // A timer of 0 ms would have fired by now.
            wait(50)
            compare(RECORDER.requestCount, 2)
            compare(sections(), [])
            compare(DATA.isSuspend, false)
        }

        function test_runAsync2Step() {
            const screen = openScreen("tasks.json")
            const calls = []
            let end = null
            const result = API.protect.runAsync2Step("own", screen, -1, 0, "Работаю",
                function(onEnd) { calls.push("step1"); end = onEnd; return "started" },
                function(ok) { calls.push("step2 " + ok) },
                function() { calls.push("completed") },
                function(error) { calls.push("error " + error.message) },
                function() { calls.push("timeout") })
            compare(result, "started")
            compare(findChild(screen, "lockTitle").text, "Работаю")
            compare(sections(), ["own"])
            end(true)
            end(true)
            compare(calls, ["step1", "step2 true", "completed"])
            compare(lockOf(screen).visible, false)
            compare(sections(), [])
        }

        // A step that throws: the error, then the clean-up; the begin answers false.
        function test_throwingStep() {
            const screen = openScreen("tasks.json")
            const errors = []
            const result = API.protect.runAsync2Step("own", screen, -1, 1000, "",
                function() { throw new Error("no start") }, null, null,
                function(error) { errors.push(error.message) }, null)
            compare(result, false)
            compare(errors, ["no start"])
            compare(lockOf(screen).visible, false)
            compare(sections(), [])
        }

        function test_errorPages() {
            const ui = API.quorvel.ui
            verify(!ui.isError)
            ui.error("первая")
            compare(mainStack.depth, 2)
            verify(ui.isError)
            compare(mainStack.currentItem.title, "Внимание")
            compare(mainStack.currentItem.msgTitle, "Ошибка")
            compare(mainStack.currentItem.previosCaption, "<<< Назад")
            // One error page at a time, unless asked otherwise.
            ui.error("вторая")
            compare(mainStack.errors(), ["первая"])
            ui.error("третья", false)
            compare(mainStack.errors(), ["первая", "третья"])
            ui.error("четвёртая", false, true)
            compare(mainStack.errors(), ["первая", "четвёртая"])
            mainStack.pop(null, StackView.Immediate)
            verify(!ui.isError)
        }

        // A binding made before the main library has its stack still follows it once an error shows.
        function test_stackSetLater() {
            const ui = API.quorvel.ui
            JSL.ui.nav = ({})
            ui.revision++
            verify(!ui.isError)
            ui.error("без стека")
            verify(!ui.isError)
            JSL.ui.nav = mainStack
            ui.error("со стеком")
            compare(mainStack.errors(), ["со стеком"])
            verify(ui.isError)
            mainStack.pop(StackView.Immediate)
            verify(!ui.isError)
        }
    }
}
