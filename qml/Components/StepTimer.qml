import QtQuick
import "blinkclock.js" as StepClock

// Steps through `round` (a list of [level, ms]) while `active`, in the one rhythm that every
// stepping thing shown shares: they change at the same moments, so the window is drawn once
// a step, not once for each of them.
Timer {
    id: timer

    property var round: [[0, 1000]]
    property bool active: false
    property int step: 0
    property bool joined: false
    readonly property real level: round[Math.min(step, round.length - 1)][0]

    function follow() {
        const now = StepClock.at(round)
        step = now.step
        interval = now.left
    }

    running: active
    repeat: true
    onRunningChanged: {
        if (running && !joined) {
            StepClock.join()
            joined = true
            follow()
        } else if (!running && joined) {
            StepClock.leave()
            joined = false
        }
    }
    // The interval is what is left of the step; a new interval starts counting afresh.
    onTriggered: follow()

    Component.onDestruction: {
        if (joined)
            StepClock.leave()
    }
}
