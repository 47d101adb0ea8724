import QtQuick
import QtQuick.Controls
import "blinkclock.js" as BlinkClock

// A status marker that blinks from white to red for as long as it says something and is
// shown: on a page that another covers it rests. Three fades of a second, then three of
// half a second, again and again. Each fade goes in a few colour steps, not one per frame,
// and every marker shown steps at the same moments: each step redraws the whole window,
// which under software GL is what the blinking costs.
Label {
    id: marker

    property bool blinking: text !== ""
    readonly property bool animating: stepper.running
    // One round: per step, how far from white to red (0 to 1) and for how long (ms). A slow
    // fade shows white, pink and red; a fast one is over before a pink between would be
    // seen.
    readonly property var round: {
        const slow = [[0, 333], [0.5, 333], [1, 334]]
        const fast = [[0, 250], [1, 250]]
        return [].concat(slow, slow, slow, fast, fast, fast)
    }
    property int step: 0
    property bool joined: false

    function follow() {
        const now = BlinkClock.at(round)
        step = now.step
        stepper.interval = now.left
    }

    color: animating ? Qt.rgba(1, 1 - round[step][0], 1 - round[step][0], 1) : "white"

    Timer {
        id: stepper
        running: marker.blinking && marker.visible
        repeat: true
        onRunningChanged: {
            if (running && !marker.joined) {
                BlinkClock.join()
                marker.joined = true
                marker.follow()
            } else if (!running && marker.joined) {
                BlinkClock.leave()
                marker.joined = false
            }
        }
        // The interval is what is left of the step; a new interval starts counting afresh.
        onTriggered: marker.follow()
    }

    Component.onDestruction: {
        if (joined)
            BlinkClock.leave()
    }
}
