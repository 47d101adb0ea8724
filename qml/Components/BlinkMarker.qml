import QtQuick
import QtQuick.Controls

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
    readonly property int step: stepper.step

    color: animating ? Qt.rgba(1, 1 - stepper.level, 1 - stepper.level, 1) : "white"

    StepTimer {
        id: stepper
        round: marker.round
        active: marker.blinking && marker.visible
    }
}
