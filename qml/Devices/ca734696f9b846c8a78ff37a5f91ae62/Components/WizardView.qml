import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import "schemapath.js" as SchemaPath

// The ventilation unit at the top of every wizard page: what has been chosen so far,
// a frame round the element of the current step, and the air running along the part
// of the unit the wizard has covered.
Item {
    id: root

    required property var configs

    readonly property size implicitSize: Qt.size(610, 182)
    readonly property real aspectRatio: 610 / 182
    readonly property real scaleFactor: width / 610
    readonly property size nodeSize: Qt.size(64, 64)
    readonly property size connectionSize: Qt.size(32, 6)
    readonly property var linesY: getLinesY(scaleFactor)
    readonly property real iconSize: nodeSize.width * scaleFactor
    readonly property int halfIcon: parseInt(nodeSize.height / 2 * scaleFactor)
    readonly property string iconFolder: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/svg/"
    readonly property color flowColor: configs.coolers.selected < 1 ? "red" : "blue"
    readonly property var motionPath: SchemaPath.pieces(configs.step)
    readonly property bool flowing: configs.step !== "start"
    // The paths reach to x 607 plus half the room's stroke; fitting that extent into the
    // width is what a uniform fit of the shape would do.
    // Progress of the three markers along the motion path, 0 to 1.
    property real progress0: 0
    property real progress1: 0
    property real progress2: 0
    readonly property real pathScale: width / (607 + connectionSize.height * scaleFactor / 2)

    function getLinesY(scaleFactor) {
        return [parseInt(42 * scaleFactor), parseInt(140 * scaleFactor)]
    }

    function slotX(k) {
        return connectionSize.width * scaleFactor * (k + 1) + nodeSize.width * scaleFactor * k
    }

    function iconTop(line) {
        return linesY[line] - halfIcon
    }

    implicitWidth: 610
    implicitHeight: 182
    Layout.topMargin: 32
    Layout.alignment: Qt.AlignHCenter
    Layout.minimumWidth: 80
    Layout.maximumWidth: 610
    Layout.fillWidth: true
    Layout.preferredHeight: width / aspectRatio

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // Drawn in units and scaled as a whole, strokes included.
    Shape {
        id: lines
        width: 610
        height: 182
        transform: Scale { xScale: root.pathScale; yScale: root.pathScale }

        ShapePath {
            id: pritokHeater
            objectName: "pritokHeater"
            strokeColor: "darkorchid"; strokeWidth: 6; fillColor: "transparent"
            capStyle: ShapePath.FlatCap; joinStyle: ShapePath.RoundJoin
            startX: 0; startY: 140
            PathLine { x: 256; y: 140 }
        }
        ShapePath {
            id: pritokCooler
            objectName: "pritokCooler"
            strokeColor: "red"; strokeWidth: 6; fillColor: "transparent"
            capStyle: ShapePath.FlatCap; joinStyle: ShapePath.RoundJoin
            startX: 256; startY: 140
            PathLine { x: 352; y: 140 }
        }
        ShapePath {
            id: pritokFan
            objectName: "pritokFan"
            strokeColor: root.flowColor; strokeWidth: 6; fillColor: "transparent"
            capStyle: ShapePath.FlatCap; joinStyle: ShapePath.RoundJoin
            startX: 352; startY: 140
            PathLine { x: 468; y: 140 }
        }
        ShapePath {
            id: pritokRoom
            objectName: "pritokRoom"
            strokeColor: root.flowColor; strokeWidth: 6; fillColor: "transparent"
            capStyle: ShapePath.FlatCap; joinStyle: ShapePath.RoundJoin
            startX: 468; startY: 140
            PathLine { x: 532; y: 140 }
        }
        ShapePath {
            id: ottok
            objectName: "ottok"
            strokeColor: "blue"; strokeWidth: 6; fillColor: "transparent"
            capStyle: ShapePath.FlatCap; joinStyle: ShapePath.RoundJoin
            startX: 532; startY: 42
            PathLine { x: 0; y: 42 }
        }
        ShapePath {
            id: room
            objectName: "room"
            strokeColor: "black"; strokeWidth: root.connectionSize.height * root.scaleFactor
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
            startX: 532; startY: 10
            PathLine { x: 596; y: 10 }
            PathLine { x: 596; y: 172 }
            PathLine { x: 532; y: 172 }
            PathLine { x: 532; y: 10 }
            PathMove { x: 607; y: 10 }
        }
    }

    Repeater {
        id: markers
        model: 3

        Text {
            required property int index
            readonly property real progress: root["progress" + index]
            readonly property var at: SchemaPath.pointAt(root.motionPath, progress)
            readonly property real angle: at ? at.angle : 0
            readonly property real shift: root.connectionSize.height / 2 * root.scaleFactor

            text: qsTr(">")
            color: "darkorchid"
            font.bold: true
            font.pointSize: 40
            visible: root.flowing && at !== null && progress < 1
            scale: root.scaleFactor
            rotation: angle
            x: (at ? at.x * root.scaleFactor : 0) - width / 2 + shift * Math.sin(angle * Math.PI / 180)
            y: (at ? at.y * root.scaleFactor : 0) - height / 2 - shift * Math.cos(angle * Math.PI / 180)
        }
    }

    // One pass: marker 1 at once, marker 2 and 3 after 200 and 400 ms, each over one cycle.
    // The markers move in steps of twice their own spacing, so each step moves the three on
    // by two places: every step redraws the whole window, which under software GL is what
    // the running air costs, and at five steps a second more than a blinking marker may.
    readonly property int markerDelay: 200
    readonly property int flowStep: 2 * markerDelay
    readonly property int cycle: SchemaPath.cycle(motionPath)
    readonly property bool flowRunning: flowTimer.running
    property real passStart: 0
    property bool firstPass: true

    // In the first pass a marker waits at the start for its turn; in later ones it stays
    // hidden at the end until then.
    function markerProgress(elapsed, k) {
        const own = elapsed - k * markerDelay
        if (own < 0)
            return firstPass ? 0 : 1
        return Math.min(1, own / cycle)
    }

    function showFlow(elapsed) {
        progress0 = markerProgress(elapsed, 0)
        progress1 = markerProgress(elapsed, 1)
        progress2 = markerProgress(elapsed, 2)
    }

    function restartFlow() {
        passStart = Date.now()
        firstPass = true
        showFlow(0)
    }

    // Steps by the clock, so a late tick does not slow the air down.
    function stepFlow() {
        const pass = cycle + 2 * markerDelay
        let elapsed = Math.round((Date.now() - passStart) / flowStep) * flowStep
        if (elapsed >= pass) {
            const passes = Math.floor(elapsed / pass)
            passStart += passes * pass
            elapsed -= passes * pass
            firstPass = false
        }
        showFlow(elapsed)
    }

    Timer {
        id: flowTimer
        interval: root.flowStep
        repeat: true
        // Only while shown: a wizard page under another would keep drawing for nothing.
        running: root.flowing && root.cycle > 0 && root.visible
        onRunningChanged: if (running) root.restartFlow()
        onTriggered: root.stepFlow()
    }

    // A new path starts a new pass.
    onMotionPathChanged: if (flowTimer.running) restartFlow()

    component Node: Image {
        property int line: 1
        property int slot: 0
        property bool framed: false

        x: root.slotX(slot)
        y: root.iconTop(line)
        z: 2
        width: root.iconSize
        height: root.iconSize
        sourceSize: Qt.size(128, 128)
        smooth: true

        Rectangle {
            x: -10 * root.scaleFactor
            y: -10 * root.scaleFactor
            width: parent.width + 20 * root.scaleFactor
            height: parent.height + 20 * root.scaleFactor
            radius: 8 * root.scaleFactor
            color: "transparent"
            border.color: "orange"
            border.width: 2
            visible: parent.framed
        }
    }

    Node { objectName: "supplyDamper"; slot: 0; source: root.iconFolder + "icon_valve.svg" }
    Node { objectName: "filter"; slot: 1; source: root.iconFolder + "icon_filter.svg" }
    Node {
        objectName: "heater"; slot: 2
        source: root.configs.heaters.image
        framed: root.configs.step === "heaters"
    }
    Node {
        objectName: "cooler"; slot: 3
        source: root.configs.coolers.image
        framed: root.configs.step === "coolers"
    }
    Node {
        objectName: "supplyFan"; slot: 4
        source: root.iconFolder + "icon_fan.svg"
        framed: root.configs.step === "fans"
    }
    Node { objectName: "exhaustFan"; line: 0; slot: 4; source: root.iconFolder + "icon_fan.svg" }
    Node { objectName: "exhaustDamper"; line: 0; slot: 0; source: root.iconFolder + "icon_valve.svg" }
}
