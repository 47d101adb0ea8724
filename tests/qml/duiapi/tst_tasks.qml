import QtQuick
import QtQuick.Controls
import Brantel
import "../common"
import "../dui"

Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "Tasks"
        host: app
        when: windowShown

        function clearLog() {
            RECORDER.clear()
        }

        function cleanup() {
            app.stack.clear(StackView.Immediate)
        }

        function task(screen, tag) {
            const list = elementsOf(screen)
            for (let i = 0; i < list.length; ++i) {
                if (list[i].isDuiTask === true && list[i].tag === tag)
                    return list[i]
            }
            return null
        }

        function runner(item) {
            return findChild(item, "runner")
        }

        function value(name) {
            return Number(DEVICE.hmiVariable(name).value)
        }

        function test_steps_data() {
            return [
                { tag: "interrupted", task: "three", length: 1 },
                { tag: "fault tolerant", task: "threeTolerant", length: 3 }
            ]
        }

        // The first step gets the screen page; the third sees the singletons, DATA and the
        // results so far; a throwing step ends the run unless the task tolerates faults.
        function test_steps(data) {
            const screen = openScreen("tasks.json")
            const item = task(screen, data.task)
            verify(DUITaskManager.run(data.task))
            tryCompare(runner(item), "running", false)
            compare(item.result.length, data.length)
            verify(item.result[0] === screen)
            if (data.length === 3) {
                verify(item.result[1] instanceof Error)
                compare(item.result[1].message, "second step")
                compare(item.result[2], "function function 2")
            }
        }

        // A condition true from the start runs the task as it is built, already on its page.
        function test_trueAtCreation() {
            const screen = openScreen("tasks.json")
            const item = task(screen, "atOnce")
            compare(item.result.length, 1)
            verify(item.result[0] === screen)
        }

        function test_emptySteps_data() {
            return [
                { tag: "interrupted: runs again", task: "empty", result: 0, runsAgain: true },
                { tag: "fault tolerant: has a result, runs once", task: "emptyTolerant", result: 1, runsAgain: false }
            ]
        }

        function test_emptySteps(data) {
            const screen = openScreen("tasks.json")
            const item = task(screen, data.task)
            verify(DUITaskManager.run(data.task))
            compare(runner(item).running, false)
            compare(item.result.length, data.result)
            const first = item.result
            verify(DUITaskManager.run(data.task))
            // Each run starts on a new list.
            compare(item.result !== first, data.runsAgain)
        }

        function test_startCondition_data() {
            return [
                { tag: "not repeatable", task: "once", condition: "b1", counter: "e4", runs: 1 },
                { tag: "repeatable", task: "again", condition: "d3", counter: "f5", runs: 2 }
            ]
        }

        // Every change of the condition to true starts a run; false does nothing.
        function test_startCondition(data) {
            openScreen("tasks.json")
            arrive(data.counter, 0)
            arrive(data.condition, 1)
            tryVerify(function() { return value(data.counter) === 1 })
            arrive(data.condition, 0)
            arrive(data.condition, 1)
            tryVerify(function() { return value(data.counter) === data.runs })
            arrive(data.condition, 0)
            compare(value(data.counter), data.runs)
        }

        function test_startWhileRunningIsRefused() {
            const screen = openScreen("tasks.json")
            const item = task(screen, "busy")
            arrive("c2", 0)
            verify(DUITaskManager.run("busy"))
            // The second step waits for the next turn of the event loop.
            verify(runner(item).running)
            verify(DUITaskManager.run("busy"))
            tryCompare(runner(item), "running", false)
            compare(value("c2"), 2)
            compare(item.result, [1, 2])
            // Repeatable, and idle again: it runs.
            verify(DUITaskManager.run("busy"))
            tryCompare(runner(item), "running", false)
            compare(item.result, [3, 4])
        }

        function test_runByName_data() {
            return [
                { tag: "unknown", name: "nothing" },
                { tag: "empty", name: "" },
                { tag: "prototype member", name: "toString" },
                { tag: "prototype", name: "__proto__" },
                { tag: "not a text", name: null }
            ]
        }

        function test_runByName(data) {
            openScreen("tasks.json")
            compare(DUITaskManager.run(data.name), false)
        }

        // The later screen's task wins its tag; when that screen goes, the tag goes with it.
        function test_sharedTag() {
            const first = openScreen("tasks.json")
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: "other" },
                           StackView.Immediate)
            tryCompare(app.stack, "depth", 2)
            const second = app.stack.currentItem
            tryVerify(function() { return task(second, "shared") !== null })
            verify(DUITaskManager.run("shared"))
            compare(task(second, "shared").result, ["other"])
            compare(task(first, "shared").result, [])
            app.stack.pop(StackView.Immediate)
            tryVerify(function() { return !DUITaskManager.tasks["shared"] })
            compare(DUITaskManager.run("shared"), false)
            verify(DUITaskManager.run("three"))
        }

        // Steps and bindings that never end are stopped after a second or two; the task
        // goes on with its next step, and the screen keeps following its values.
        function test_busyScriptsAreInterrupted() {
            ignoreWarning(/^Script stopped: one run kept the program busy for \d+ ms: trigger expressions\/(atonce|escape)$/)
            ignoreWarning(/^Script stopped: one run kept the program busy for \d+ ms: trigger expressions\/(atonce|escape)$/)
            ignoreWarning(/^Script stopped: one run kept the program busy for \d+ ms: DUITask spin step 0$/)
            const screen = openScreen("busyscripts.json")
            const spin = task(screen, "spin")
            tryCompare(runner(spin), "running", false, 15000)
            compare(spin.result.length, 2)
            verify(spin.result[0] instanceof Error)
            compare(spin.result[1], "after")

            // A step whose text itself loops, started by name. The runs before it had most of
            // the half of the window: it may have what is left of it.
            const stopped = "^Script stopped: (one run kept the program busy for \\d+ ms|its runs took more than half of the program's time over \\d+ s): "
            ignoreWarning(new RegExp(stopped + "DUITask spinInEval step 0$"))
            const inEval = task(screen, "spinInEval")
            verify(DUITaskManager.run("spinInEval"))
            tryCompare(runner(inEval), "running", false, 15000)
            compare(inEval.result.length, 2)
            verify(inEval.result[0] instanceof Error)
            compare(inEval.result[1], "after")

            // A binding whose trigger starts looping on a value.
            const shown = element(screen, "Shown")
            const later = element(screen, "Later")
            verify(shown.visible)
            arrive("a0", 3)
            verify(later.visible)
            ignoreWarning(new RegExp(stopped + "trigger expressions/later$"))
            ignoreWarning(new RegExp(stopped + "trigger expressions/later$"))
            arrive("a0", 7)
            arrive("a0", 200)
            // Still drawn and still following its values.
            tryCompare(shown, "visible", false)
            // A window at rest draws no frame of its own: ask for one.
            screen.Window.window.update()
            waitForRendering(screen)
            verify(page === screen)
        }

        function test_appendAndRemove() {
            compare(DUITaskManager.append(null), false)
            compare(DUITaskManager.append({ tag: "" }), false)
            compare(DUITaskManager.remove({}), false)
            // Any object with a tag is kept, but only a task is run.
            verify(DUITaskManager.append({ tag: "plain" }))
            verify(DUITaskManager.tasks["plain"] !== undefined)
            compare(DUITaskManager.run("plain"), false)
            verify(DUITaskManager.remove({ tag: "plain" }))
            compare(DUITaskManager.tasks["plain"], undefined)
        }
    }
}
