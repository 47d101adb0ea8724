import QtQuick
import QtQuick.Controls
import QtTest
import Brantel 1.0
import Quorvel 1.0
import "../common"
import "qrc:/logic.js" as JSL

// The script guard as the DUI host page meets it, opened as the project page opens it: the
// program's own work is never stopped, however slow the machine, and after any stop of a
// description's script the program works on and says so.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "ScriptGuard"
        when: windowShown

        property var host
        property var app

        readonly property string stopText: "Скрипт устройства остановлен: один его запуск занимал программу дольше 100 мс"

        Component { id: hostComponent; DeviceHost {} }
        // What the guard tells the pages: each a message on the host's screen.
        SignalSpy { id: told; target: ScriptGuard; signalName: "stopped" }

        // A screen of plain elements as a large installation has them: titles, texts,
        // fields of every format, checks, groups of fields and checks, links; no script.
        // Each field and check shows a variable of its own, appended to `data`.
        function plainScreen(count, data) {
            const content = []
            let made = 0
            const variable = function(prefix) {
                const name = prefix + data.length
                data.push({ "name": name, "group": "Main", "type": "ushort", "value": data.length % 7,
                            "source": { "modbus": { "register": 100 + data.length, "period": 0 } } })
                return name
            }
            const formats = [
                { "format": "decimal", "decimals": 1, "precision": 1, "suffix": " °C", "min": 0, "max": 1000 },
                { "format": "int", "min": 0, "max": 100 },
                { "format": "float", "precision": 2 },
                { "format": "map", "map": [{ "caption": "Выкл", "value": 0 }, { "caption": "Вкл", "value": 1 }] }
            ]
            const field = function(index) {
                const properties = Object.assign({ "caption": "Параметр " + index, "variable": variable("v") },
                                                 formats[index % formats.length])
                return { "type": "control", "subtype": "field", "properties": properties }
            }
            const check = function(index) {
                return { "type": "control", "subtype": "check",
                         "properties": { "caption": "Выход " + index, "variable": variable("c"), "bit": index % 4 } }
            }
            const title = function(caption) {
                return { "type": "control", "subtype": "title", "properties": { "caption": caption } }
            }
            while (count - made >= 17) {
                const block = made / 17
                content.push(title("Контур " + block))
                content.push({ "type": "control", "subtype": "multilinetext",
                               "properties": { "text": "Параметры контура " + block + ": уставки, режимы и выходы." } })
                for (let i = 0; i < 5; ++i)
                    content.push(field(made + i))
                content.push(check(made), check(made + 1))
                content.push({ "type": "control", "subtype": "group", "properties": { "items": [
                    title("Группа " + block), field(made + 5), field(made + 6), field(made + 7),
                    check(made + 2), check(made + 3)] } })
                content.push({ "type": "control", "subtype": "link", "properties": block % 2
                    ? { "caption": "Экран " + block, "screen": "other", "separatorLine": false }
                    : { "caption": "Справка " + block, "url": "https://example.org/" + block, "separatorLine": false } })
                made += 17
            }
            for (; made < count; ++made)
                content.push(field(made))
            return { "caption": count + " элементов", "content": content }
        }

        // A description whose first screen holds `content`, or `initialElements` plain
        // elements, and whose screen "big" holds `bigElements` plain elements.
        function description(content, bigElements, initialElements) {
            const data = [{ "name": "m1", "group": "Main1", "type": "ushort", "value": 1,
                            "source": { "modbus": { "register": 20, "period": 0 } } }]
            const screens = {
                "main": initialElements ? plainScreen(initialElements, data) : { "caption": "Скрипты", "content": content },
                "other": { "caption": "Другой", "content": [{ "type": "control", "subtype": "title",
                                                              "properties": { "caption": "Другой" } }] }
            }
            if (bigElements)
                screens.big = plainScreen(bigElements, data)
            return JSON.stringify({
                "version": 3,
                "hmi": { "-2": { "data": data, "ui": { "initial": "main", "screens": screens } } }
            })
        }

        // A task of these steps, started by the test.
        function task(steps) {
            return { "type": "control", "subtype": "task",
                     "properties": { "tag": "probe", "faultTolerance": true, "then": steps } }
        }

        // As the project page opens the host with a deciphered configuration file.
        function open(configFile) {
            DEVICE.dataSource = DATA
            app = host.openEntry("qrc:/Constructor.qml", {
                "configFile": configFile, "device": DEVICE, "showPreloads": false,
                "isConstructor": false, "start": "screen", "entropy": 16,
                "connection": { "addr": 5, "port": "ttyQ1", "baudrate": 38400, "parity": 3, "protocol": "RS485" } })
            verify(app, "the host page opens")
            waitStill()
            return app
        }

        function waitStill() {
            tryVerify(function() { return !host.stackView.busy })
        }

        function waitStack(names) {
            tryVerify(function() { return JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            waitStill()
        }

        function hostStack(extra) {
            return ["Home", "ConfigDevSearch", "LoadProject", "Constructor"].concat(extra !== undefined ? extra : [])
        }

        // The description's elements a screen page built: its records, a group's items with it.
        function builtElements(screen) {
            let count = 0
            const kids = findChild(screen, "elementColumn").children
            for (let i = 0; i < kids.length; ++i) {
                const kid = kids[i]
                if (kid.cloudGroup !== undefined && typeof kid.subtype === "string" && kid.subtype.length > 0)
                    count += 1 + (kid.subtype === "group" ? kid.properties.items.length : 0)
            }
            return count
        }

        function probe() {
            const list = findChild(app.stack.currentItem, "elementColumn").children
            for (let i = 0; i < list.length; ++i) {
                if (list[i].isDuiTask === true && list[i].tag === "probe")
                    return list[i]
            }
            return null
        }

        function init() {
            LINK.useRecorder()
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            GUARD.clearNotes()
            API.protect.reset()
            told.clear()
            host = createTemporaryObject(hostComponent, root)
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        function cleanup() {
            GUARD.limit = -1
            GUARD.memoryLimit = -1
            if (RECORDER.pending())
                RECORDER.finish(false)
            app = null
            DATA.clear()
            DATA.resume()
            API.protect.reset()
        }

        // The element of a built screen whose record is of this subtype.
        function element(screen, subtype) {
            const kids = findChild(screen, "elementColumn").children
            for (let i = 0; i < kids.length; ++i) {
                if (kids[i].subtype === subtype)
                    return kids[i]
            }
            return null
        }

        // Rounds of a loop with a call in each, as a description's work is.
        readonly property string work: "function work(rounds) { const o = { add(a, b) { return a + b } }; let s = 0;"
                                        + " for (let i = 0; i < rounds; i++) s = o.add(s * 31, i) | 0; return s }"

        // The rounds of work that plain script does in `ms` of the clock now: the middle of three
        // measures.
        function plainRounds(ms) {
            const plain = eval("(function () { " + work + " return work })()")
            const measures = []
            for (let k = 0; k < 3; ++k) {
                let rounds = 10000
                for (;;) {
                    const at = GUARD.clockMs()
                    plain(rounds)
                    const took = GUARD.clockMs() - at
                    if (took > 20) {
                        measures.push(rounds * ms / took)
                        break
                    }
                    rounds *= 4
                }
            }
            measures.sort((a, b) => a - b)
            return Math.round(measures[1])
        }

        function test_honestWork_data() {
            const elements = GUARD.screenElements()
            const link = { "type": "control", "subtype": "link", "properties": { "caption": "Большой", "screen": "big" } }
            return [
                // The host builds the screen in one go, as the program does.
                { tag: elements + " plain elements", initial: elements, limit: 20, built: elements + 1 },
                // A step of the description's computes for half its limit and opens the screen:
                // the building is the program's.
                { tag: "a long step that opens " + elements + " plain elements", big: elements, limit: 100,
                  built: elements,
                  steps: ["(device, group, page) => { const end = GUARD.cpuMs() + 50; let turns = 0;"
                          + " while (GUARD.cpuMs() < end) ++turns;"
                          + " page.StackView.view.push('qrc:/vcontrol/Pages/DUI.qml',"
                          + " { device: device, group: group, hmiScreenId: 'big' }); return turns > 0 }"] },
                // The user follows a link.
                { tag: "a link to " + elements + " plain elements", big: elements, limit: 20, built: elements,
                  content: [link], click: true },
                // Its own script for half its limit, checking as it goes, in a long loop.
                { tag: "a long honest step", limit: 100, built: 0,
                  steps: ["() => { const end = GUARD.cpuMs() + 50; let s = 0;"
                          + " while (GUARD.cpuMs() < end) for (let i = 0; i < 1000; ++i) s = (s * 31 + i) | 0;"
                          + " return s !== 0.5 }"] },
                // A timer of 100 ms whose every run works for 40 ms of the clock, in rounds of what
                // plain script does in a millisecond now: 40 % of what the thread has, however
                // busy the machine, under the half, for two windows of 1 s (the limit of 150 ms
                // standing for 1.5 s).
                { tag: "a timer of 100 ms doing 40 ms", limit: 150, built: 0, watch: 2000, ticks: 20, plainMs: 1,
                  steps: ["(device, group, page) => { " + work + " const t = API.dui.createTimer(page, 100, true, true);"
                          + " t.triggered.connect(() => { const cpu = GUARD.cpuMs(); const end = GUARD.clockMs() + 40;"
                          + " do work(ROUNDS); while (GUARD.clockMs() < end); GUARD.note((GUARD.cpuMs() - cpu).toFixed(1)) });"
                          + " return true }"] },
                // Many short calls into the program and its API, well within the limit.
                { tag: "many short native calls", limit: 100, built: 0,
                  steps: ["(device, group, page) => { for (let i = 0; i < 20; ++i) {"
                          + " const t = API.dui.createTimer(page, 1000, false, false); t.destroy();"
                          + " API.quorvel.device.namesOf(['a']); API.quorvel.ui.errorOnTop(); page.topScreen() }"
                          + " return true }"] }
            ]
        }

        // Honest heavy work with the limit scaled down, as a PC many times slower than this one
        // sees it: it is never stopped, and the screens stand whole.
        function test_honestWork(data) {
            const stops = GUARD.stops()
            GUARD.limit = data.limit
            const rounds = data.plainMs ? plainRounds(data.plainMs) : 0
            const steps = data.steps ? data.steps.map(step => step.replace("ROUNDS", String(rounds))) : null
            const content = (data.content || []).concat(steps ? [task(steps)] : [])
            open(data.initial ? description([], 0, data.initial) : description(content, data.big))
            if (data.click) {
                mouseClick(findChild(element(app.stack.currentItem, "link"), "clickArea"))
                tryCompare(app.stack, "depth", 2, 60000)
            }
            if (data.steps) {
                const item = probe()
                item.run()
                tryCompare(findChild(item, "runner"), "running", false, 60000)
                compare(item.result, data.results || [true])
                if (data.big)
                    tryCompare(app.stack, "depth", 2, 60000)
            }
            if (data.watch) {
                // As many runs as the window's length holds, however long the machine makes them.
                for (let i = 0; i < 40 && GUARD.notes().length < data.ticks && GUARD.stops() === stops; ++i)
                    GUARD.idle(data.watch / 4)
                const ran = GUARD.notes().length
                // Stopped, or never given the time: the message tells which, and the processor
                // time each run had.
                verify(ran >= data.ticks, ran + " runs (" + GUARD.notes().join(" ") + " ms)" + (told.count > 0
                       ? ", stopped: " + JSON.stringify(told.signalArguments) : ", never stopped"))
            }
            waitStill()
            const screen = app.stack.currentItem
            if (data.built)
                compare(builtElements(screen), data.built)
            compare(GUARD.stops(), stops)
            compare(told.count, 0)
            compare(app.toast.opacity, 0)
            if (data.watch)
                JSL.ui.previos({})
        }

        function test_runawaysStop_data() {
            return [
                { tag: "its own loop", step: "() => { for (;;) {} }" },
                { tag: "eval in parentheses", step: "() => (eval)('for (;;) {}')" },
                { tag: "eval optionally called", step: "() => eval?.('while (true) {}')" },
                { tag: "timers made and destroyed",
                  step: "(device, group, page) => { for (;;) { const t = API.dui.createTimer(page, 1000, false, false); t.destroy() } }" },
                { tag: "the API's namesOf", step: "() => { for (;;) API.quorvel.device.namesOf(['a']) }" },
                { tag: "the API's errorOnTop", step: "() => { for (;;) API.quorvel.ui.errorOnTop() }" },
                { tag: "the page's topScreen", step: "(device, group, page) => { for (;;) page.topScreen() }" },
                { tag: "the host's calcDeviceHash", step: "() => { for (;;) app.calcDeviceHash() }" }
            ]
        }

        // A step that never ends, whatever its time goes to, is stopped, and the window is back
        // soon after the limit (100 ms here, standing for 1.5 s), what the step left included.
        function test_runawaysStop(data) {
            ignoreWarning(/^Script stopped: one run kept the program busy for 100 ms: /)
            open(description([task([data.step])]))
            const stops = GUARD.stops()
            GUARD.limit = 100
            const item = probe()
            // The garbage of the screens before: its collection is no part of this.
            gc()
            // The thread's time, not the clock's: a loaded machine stretches the latter.
            const begun = GUARD.cpuMs()
            item.run()
            tryCompare(findChild(item, "runner"), "running", false, 5000)
            wait(0)
            const took = GUARD.cpuMs() - begun
            verify(took < 1000, took + " ms")
            compare(GUARD.stops(), stops + 1)
            compare(item.result.length, 1)
            compare(String(item.result[0]), "Error: Script stopped: one run kept the program busy for 100 ms")
            tryCompare(app.toast, "text", stopText)
        }

        function test_heldBack_data() {
            return [
                // Each run under the limit (150 ms, standing for 1.5 s), one after another.
                { tag: "a timer of 10 ms whose runs take 90 ms",
                  step: "(device, group, page) => { const t = API.dui.createTimer(page, 10, true, true);"
                        + " t.triggered.connect(() => { GUARD.note('run'); const end = GUARD.cpuMs() + 90;"
                        + " while (GUARD.cpuMs() < end) {} }); return true }" },
                // Each run as long as it may, and the next right after it.
                { tag: "a timer of 1 ms that spins",
                  step: "(device, group, page) => { const t = API.dui.createTimer(page, 1, true, true);"
                        + " t.triggered.connect(() => { GUARD.note('run'); for (;;) {} }); return true }" },
                { tag: "a deferred call that defers itself and spins",
                  step: "() => { function spin() { GUARD.note('run'); Qt.callLater(spin); for (;;) {} }"
                        + " Qt.callLater(spin); return true }" },
                // The descriptions a device could send, started by their screens.
                { tag: "a timer of 10 ms that spins, from its description", file: "runawaytimer.json" },
                { tag: "a handler that calls itself through its own property, from its description",
                  file: "runawayreentry.json" }
            ]
        }

        // Runs of the description's, one after another, each stopped or not: once it has had
        // half of the thread's time over the window, its timers and deferred calls wait their
        // turn, and the thread rests the other half, for as long as the screen is open. The
        // user is told once, and "Закрыть" closes the screen.
        function test_heldBack(data) {
            // A window of 1 s: the limit stands for 1.5 s, 10 s of window.
            GUARD.limit = 150
            if (data.file) {
                open(TOOLS.readFile(duiFixtures + "/" + data.file))
            } else {
                open(description([task([data.step])]))
                probe().run()
            }
            tryVerify(function() { return GUARD.waiting() > 0 }, 10000, "a run waits")
            const shareTold = function() {
                let count = 0
                for (let i = 0; i < told.count; ++i)
                    count += told.signalArguments[i][0] === ScriptGuard.ShareStop ? 1 : 0
                return count
            }
            tryCompare(app.toast, "text", "Скрипт устройства сдерживается: его запуски заняли больше половины времени программы за последние 1 с")
            const toldBefore = told.count
            const runs = GUARD.notes().length
            const stops = GUARD.stops()
            // Three windows, standing for 30 s.
            const cpu = GUARD.cpuMs()
            const begun = GUARD.clockMs()
            const longest = GUARD.idleLongestTurn(3000)
            const share = (GUARD.cpuMs() - cpu) / (GUARD.clockMs() - begun)
            verify(share < 0.65, share)
            // A press is answered between two of its runs, each of about 50 ms at most, collections
            // of the engine's garbage included, within 100 ms.
            verify(longest < 100, longest + " ms at a stretch")
            // Held back, not shut out: its runs go on, in the half it has.
            if (data.file)
                verify(GUARD.stops() - stops >= 3, (GUARD.stops() - stops) + " runs")
            else
                verify(GUARD.notes().length - runs >= 3, (GUARD.notes().length - runs) + " runs")
            compare(shareTold(), 1)
            compare(told.count, toldBefore)
            // The user closes the screen; the host goes, and the description's runs with it,
            // waiting or not.
            const close = host.control("forwardButton")
            compare(close.text, "Закрыть")
            mouseClick(close)
            waitStack(["Home", "ConfigDevSearch", "LoadProject"])
            GUARD.idle(500)
            compare(GUARD.waiting(), 0)
        }

        // Each a step that starts the program's work and stops inside it, and what lets the
        // script's stop show when the test gives the program its end.
        function test_stopsLeaveTheProgramWorking_data() {
            const spinOnEnd = "DATA.syncEnd.connect(function spin() { DATA.syncEnd.disconnect(spin); for (;;) {} });"
            return [
                // The error page's text is the description's function: it loops while the page
                // is being pushed, inside the page library's move. The loop is part of the step's
                // run: mostly the page's binding takes the stop and the step goes on, but the stop
                // may as well come back through the push to the step, which is then stopped.
                { tag: "during a page move", pages: ["ErrorMsg"],
                  steps: ["(device, group, page) => { API.quorvel.ui.error(function () { for (;;) {} }, false); return 'moved' }"],
                  result: ["moved"], orStopped: true },
                // A handler of the description's hears the end of the script API's read first.
                { tag: "during an exchange", hold: true,
                  steps: ["(device, group, page) => { " + spinOnEnd + " return API.quorvel.device.asyncRead(page, [], -1) }"],
                  result: [true] },
                { tag: "inside runAsync2Step",
                  steps: ["(device, group, page) => API.protect.runAsync2Step('probe.section', page, -1, 0, 'Подождите',"
                          + " function (onEnd) { for (;;) {} }, function () {}, function () {},"
                          + " function (error) { GUARD.note('onError ' + error.message) }, null)"],
                  result: [false], notes: ["onError Script stopped: one run kept the program busy for 100 ms"] },
                // The host's own read holds polling off; a handler of the description's hears its end first.
                { tag: "inside a polling hold", hold: true,
                  steps: ["(device, group, page) => { " + spinOnEnd + " app.asyncReadFromDevice(page, '', 0); return 'reading' }"],
                  result: ["reading"] }
            ]
        }

        // After a stop the page library moves, the exchanges take their turns, the critical
        // sections and the lock are free, polling runs, and the user is told.
        function test_stopsLeaveTheProgramWorking(data) {
            ignoreWarning(/^Script stopped: one run kept the program busy for 100 ms: /)
            open(description([task(data.steps)]))
            const screen = app.stack.currentItem
            const lock = findChild(screen, "longOperation")
            const stops = GUARD.stops()
            GUARD.limit = 100
            RECORDER.hold = !!data.hold
            const item = probe()
            item.run()
            tryCompare(findChild(item, "runner"), "running", false, 20000)
            if (data.hold) {
                verify(RECORDER.pending())
                RECORDER.finish(true)
            }
            tryVerify(function() { return GUARD.stops() > stops }, 20000, "the script is stopped")
            if (!data.orStopped || String(item.result[0]) !== "Error: Script stopped: one run kept the program busy for 100 ms")
                compare(item.result, data.result)
            compare(GUARD.notes(), data.notes || [])
            if (data.pages) {
                // The page the move was making stands; Back leaves it.
                waitStack(hostStack(data.pages))
                compare(app.toast.opacity, 0)
                JSL.ui.previos({})
                waitStack(hostStack())
            }

            // The user is told, over the screen he is on.
            tryCompare(app.toast, "text", stopText)
            tryCompare(app.toast, "opacity", 1)
            // Nothing held: polling, sections, the lock.
            tryCompare(lock, "visible", false)
            verify(!DATA.isSuspend)
            compare(Object.keys(API.protect.data), [])
            verify(API.protect.beginCriticalSection("next"))
            verify(API.protect.endCriticalSection("next"))
            // The next exchange takes its turn and ends.
            RECORDER.hold = false
            RECORDER.clear()
            verify(API.quorvel.device.asyncRead(screen, [], -1))
            tryCompare(lock, "visible", false)
            verify(RECORDER.log().indexOf("modbus sync from m1") >= 0, RECORDER.log().join("; "))
            compare(Object.keys(API.protect.data), [])
            verify(!DATA.isSuspend)
            // The next page moves are made.
            API.quorvel.ui.error("Следующая", false)
            waitStack(hostStack(["ErrorMsg"]))
            compare(host.stackView.currentItem.msgDetail, "Следующая")
            JSL.ui.previos({})
            waitStack(hostStack())
        }

        function test_stopMessages_data() {
            const rules = [
                // A deferred call that spins: a run the engine begins.
                { rule: "one run past the limit", limit: 100,
                  step: "() => { Qt.callLater(function () { for (;;) {} }); return 'armed' }",
                  ru: "Скрипт устройства остановлен: один его запуск занимал программу дольше 100 мс",
                  en: "The device's script was stopped: one of its runs kept the program busy for longer than 100 ms" },
                // Runs under the limit, one after another: the window of 1 s (limit 150 ms).
                { rule: "many runs past the half of the program's time", limit: 150,
                  step: "(device, group, page) => { const t = API.dui.createTimer(page, 10, true, true);"
                        + " t.triggered.connect(() => { const end = GUARD.cpuMs() + 90; while (GUARD.cpuMs() < end) {} });"
                        + " return true }",
                  ru: "Скрипт устройства сдерживается: его запуски заняли больше половины времени программы за последние 1 с",
                  en: "The device's script is held back: its runs took more than half of the program's time over the last 1 s" },
                { rule: "memory", limit: 60000, memory: 64,
                  step: "() => { const all = []; while (all.length < 64) all.push(new Uint8Array(32 << 20)); return all.length }",
                  ru: "Скрипт устройства остановлен: за один его запуск память программы выросла больше чем на 64 МиБ",
                  en: "The device's script was stopped: the program's memory grew by more than 64 MiB during one of its runs" }
            ]
            const rows = []
            for (const language of ["ru", "en"]) {
                for (const rule of rules)
                    rows.push({ tag: rule.rule + ", " + language, language: language, limit: rule.limit,
                                memory: rule.memory || -1, step: rule.step, text: rule[language] })
            }
            return rows
        }

        // Each rule's stop says which rule it is, with its figure, in the user's language.
        function test_stopMessages(data) {
            TOOLS.setLanguage(data.language)
            try {
                open(description([task([data.step])]))
                GUARD.limit = data.limit
                GUARD.memoryLimit = data.memory
                probe().run()
                tryVerify(function() { return told.count > 0 }, 20000, "the user is told")
                compare(told.count, 1)
                tryCompare(app.toast, "text", data.text)
                tryCompare(app.toast, "opacity", 1)
                JSL.ui.previos({})
            } finally {
                TOOLS.setLanguage("ru")
            }
        }
    }
}
