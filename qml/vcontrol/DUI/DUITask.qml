import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Brantel
import Quorvel 1.0

// An invisible element that runs the description's script steps, one per turn of the event loop.
DUIItem {
    id: task

    property string tag: ""
    // A variable or trigger bound here may be undefined until its value arrives.
    property var when: false
    property var then: []
    property var result: []
    property bool repeat: false
    property bool faultTolerance: false
    readonly property bool isDuiTask: true

    // A text is no list of steps, though it has a length.
    function steps() {
        const list = task.then
        return list !== null && typeof list === "object" && typeof list.length === "number" ? list : []
    }

    function run() {
        if (runner.running) {
            console.debug("DUITask " + task.tag + " already running")
            return
        }
        if (!task.repeat && task.result.length > 0) {
            console.debug("DUITask " + task.tag + " not repeateble")
            return
        }
        try {
            runner.running = true
            task.result = []
            runner.step = 0
            runner.page = null
            runner.page = task.findPage()
            if (task.steps().length === 0)
                console.debug("DUITask " + task.tag + " empty")
            task.runStep()
        } catch (e) {
            console.debug("DUITask " + task.tag + " exception " + e)
            // Left running, the task would refuse every later start.
            runner.running = false
        }
    }

    function runStep() {
        const list = task.steps()
        const text = list[runner.step]
        const args = [task.device, task.cloudGroup, runner.page, task.result]
        // The step is the description's code: the guard rewrites it and runs it, and a stop
        // ends at the guard's call, not in the page's own frames. Evaluated here, so that the
        // step sees what the element sees: API, DATA, app.
        const outcome = ScriptGuard.run(function() {
            try {
                const step = ScriptGuard.bind(eval(ScriptGuard.source(text)))
                return { "value": step(args[0], args[1], args[2], args[3]) }
            } catch (e) {
                return { "error": e }
            }
        }, "DUITask " + task.tag + " step " + runner.step)
        const done = outcome !== null && typeof outcome === "object"
                && Object.prototype.hasOwnProperty.call(outcome, "value")
        let value
        if (done) {
            value = outcome.value
        } else {
            const error = outcome !== null && typeof outcome === "object"
                    && Object.prototype.hasOwnProperty.call(outcome, "error") ? outcome.error : outcome
            console.debug("DUITask " + task.tag + " execute " + error)
            if (!task.faultTolerance) {
                console.debug("DUITask " + task.tag + " interupt " + new Error("Fault tolerance"))
                runner.running = false
                return
            }
            value = error
        }
        task.result = task.result.concat([value])
        runner.step = runner.step + 1
        // The next step on a later turn of the event loop, by a timer that goes with the task:
        // a screen closed between two steps must not run the rest in a task that is gone.
        if (list.length > runner.step)
            nextStep.start()
        else
            runner.running = false
    }

    visible: false
    separatorLine: false

    onApplied: DUITaskManager.append(task)
    Component.onDestruction: DUITaskManager.remove(task)

    contentDUIItem: Item {
        id: runner
        objectName: "runner"

        property int step: 0
        property var page: null
        property bool running: false

        Timer {
            id: nextStep
            interval: 0
            onTriggered: task.runStep()
        }

        states: State {
            name: "EXECUTE"
            when: !!task.when
            StateChangeScript { script: task.run() }
        }
    }
}
