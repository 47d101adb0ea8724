import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal

// A ring of dots whose bright head goes round while something runs. It moves in steps, a
// few a second, not at every frame: each step redraws the whole window, which under
// software GL is what a busy indicator costs. Every ring shown steps at the same moments.
Item {
    id: ring

    property bool running: true
    // Steps of one turn, and how long each lasts.
    property int steps: 8
    property int stepMs: 125
    property color color: Universal.accent
    readonly property bool stepping: stepper.running
    readonly property int head: stepper.step

    readonly property var round: {
        const r = []
        for (let i = 0; i < steps; ++i)
            r.push([i, stepMs])
        return r
    }

    implicitWidth: 32
    implicitHeight: 32

    Repeater {
        model: ring.steps
        Rectangle {
            readonly property real angle: 2 * Math.PI * index / ring.steps - Math.PI / 2
            readonly property real orbit: (Math.min(ring.width, ring.height) - width) / 2
            // How far behind the head: the head is bright, its tail fades.
            readonly property int behind: (ring.head - index + ring.steps) % ring.steps
            width: Math.max(3, Math.min(ring.width, ring.height) / 5)
            height: width
            radius: width / 2
            x: ring.width / 2 + orbit * Math.cos(angle) - width / 2
            y: ring.height / 2 + orbit * Math.sin(angle) - height / 2
            color: ring.color
            opacity: ring.stepping ? Math.max(0.3, 1 - behind * 0.15) : 0.3
        }
    }

    StepTimer {
        id: stepper
        round: ring.round
        active: ring.running && ring.visible
    }
}
