import QtQuick
import QtQuick.Controls

// A status marker that blinks from white to red for as long as it says something and is
// shown: on a page that another covers it rests. Three fades of a second, then three of
// half a second, again and again. Each fade goes in a few colour steps, not one per frame:
// every step redraws the whole window, which under software GL cost half a core at the
// display's rate.
Label {
    id: marker

    property bool blinking: text !== ""
    readonly property bool animating: stepper.running
    // One round: per step, how far from white to red (0 to 1) and for how long (ms).
    readonly property var round: {
        const slow = [[0, 250], [1 / 3, 250], [2 / 3, 250], [1, 250]]
        const fast = [[0, 167], [0.5, 167], [1, 166]]
        return [].concat(slow, slow, slow, fast, fast, fast)
    }
    property int step: 0

    color: animating ? Qt.rgba(1, 1 - round[step][0], 1 - round[step][0], 1) : "white"

    Timer {
        id: stepper
        running: marker.blinking && marker.visible
        interval: marker.round[marker.step][1]
        repeat: true
        onRunningChanged: if (running) marker.step = 0
        // The interval follows the step, and a new interval starts counting afresh.
        onTriggered: marker.step = (marker.step + 1) % marker.round.length
    }
}
