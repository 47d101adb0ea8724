import QtQuick
import QtQuick.Layouts
import QtTest
import "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/Components"
import "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/Components/schemapath.js" as SchemaPath

Item {
    id: host
    width: 800
    height: 600

    Component {
        id: wizardData
        WizardData {}
    }
    Component {
        id: drawing
        WizardView {}
    }
    Component {
        id: inLayout
        ColumnLayout {
            property alias view: view
            WizardView { id: view; configs: WizardData {} }
        }
    }

    property var wizardState: null

    TestCase {
        id: test
        name: "WizardView"
        when: windowShown

        property var view: null

        function init() {
            host.wizardState = createTemporaryObject(wizardData, test)
            view = createTemporaryObject(drawing, host, { "configs": host.wizardState })
        }

        function shapePath(name) {
            var lines = view.children[1]
            for (var i = 0; i < lines.data.length; ++i) {
                if (lines.data[i].objectName === name)
                    return lines.data[i]
            }
            return null
        }

        function test_geometry_data() {
            return [
                { tag: "610", width: 610, rows: [42, 140], icon: 64, slots: [32, 128, 224, 320, 416], tops: [10, 108] },
                { tag: "305", width: 305, rows: [21, 70], icon: 32, slots: [16, 64, 112, 160, 208], tops: [5, 54] },
                { tag: "400", width: 400, rows: [27, 91], icon: 41.967, slots: [20.984, 83.934, 146.885, 209.836, 272.787], tops: [7, 71] }
            ]
        }

        function test_geometry(data) {
            view.width = data.width
            compare(view.linesY, data.rows)
            compare(view.getLinesY(data.width / 610), data.rows)
            var supply = ["supplyDamper", "filter", "heater", "cooler", "supplyFan"]
            for (var k = 0; k < 5; ++k) {
                var node = findChild(view, supply[k])
                fuzzyCompare(node.x, data.slots[k], 0.001)
                compare(node.y, data.tops[1])
                fuzzyCompare(node.width, data.icon, 0.001)
                fuzzyCompare(node.height, data.icon, 0.001)
            }
            compare(findChild(view, "exhaustFan").y, data.tops[0])
            fuzzyCompare(findChild(view, "exhaustFan").x, data.slots[4], 0.001)
            compare(findChild(view, "exhaustDamper").y, data.tops[0])
            // The paths fit the width within half a percent of the scale factor.
            verify(Math.abs(view.pathScale / view.scaleFactor - 1) < 0.005)
        }

        // In a column layout the drawing keeps at most 610 wide and its aspect.
        function test_layoutSize_data() {
            return [
                { tag: "wide", width: 900, expected: 610 },
                { tag: "narrow", width: 300, expected: 300 },
                { tag: "tiny", width: 40, expected: 80 }
            ]
        }

        function test_layoutSize(data) {
            var column = createTemporaryObject(inLayout, host, { "width": data.width })
            tryCompare(column.view, "width", data.expected)
            fuzzyCompare(column.view.height, data.expected * 182 / 610, 0.5)
            if (data.width > 610)
                fuzzyCompare(column.view.x, (data.width - 610) / 2, 0.5)
        }

        function test_lineColour_data() {
            return [
                { tag: "nothing chosen", selected: -1, colour: "red" },
                { tag: "no cooler", selected: 0, colour: "red" },
                { tag: "freon", selected: 1, colour: "blue" },
                { tag: "liquid", selected: 2, colour: "blue" }
            ]
        }

        function test_lineColour(data) {
            host.wizardState.coolers.selected = data.selected
            compare(shapePath("pritokFan").strokeColor, Qt.color(data.colour))
            compare(shapePath("pritokRoom").strokeColor, Qt.color(data.colour))
            compare(shapePath("pritokCooler").strokeColor, Qt.color("red"))
            compare(shapePath("pritokHeater").strokeColor, Qt.color("darkorchid"))
        }

        function frameShown(name) {
            return findChild(view, name).children[0].visible
        }

        function test_frame_data() {
            return [
                { tag: "start", step: "start", framed: "" },
                { tag: "heaters", step: "heaters", framed: "heater" },
                { tag: "coolers", step: "coolers", framed: "cooler" },
                { tag: "fans", step: "fans", framed: "supplyFan" },
                { tag: "details", step: "details", framed: "" },
                { tag: "final", step: "final", framed: "" }
            ]
        }

        function test_frame(data) {
            view.width = 610
            host.wizardState.step = data.step
            for (var name of ["heater", "cooler", "supplyFan", "filter", "exhaustFan"])
                compare(frameShown(name), name === data.framed, name)
            if (data.framed !== "") {
                var frame = findChild(view, data.framed).children[0]
                compare(frame.width, 84)
                compare(frame.x, -10)
                compare(frame.border.width, 2)
            }
        }

        function test_icons() {
            compare(findChild(view, "heater").source, Qt.resolvedUrl(host.wizardState.heaters.image))
            host.wizardState.heaters.selected = 1
            compare(findChild(view, "heater").source.toString(),
                    "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/svg/icon_water_heater.svg")
            host.wizardState.coolers.selected = 0
            compare(findChild(view, "cooler").source.toString(), "")
            tryCompare(findChild(view, "heater"), "status", Image.Ready)
        }

        function test_motionPath_data() {
            return [
                { tag: "start", step: "start", pieces: 0, cycle: 0, length: 0 },
                { tag: "heaters", step: "heaters", pieces: 1, cycle: 2000, length: 256 },
                { tag: "coolers", step: "coolers", pieces: 2, cycle: 4000, length: 352 },
                { tag: "fans", step: "fans", pieces: 3, cycle: 6000, length: 468 },
                { tag: "details", step: "details", pieces: 6, cycle: 12000, length: 1228 },
                { tag: "final", step: "final", pieces: 6, cycle: 12000, length: 1228 }
            ]
        }

        function test_motionPath(data) {
            var path = SchemaPath.pieces(data.step)
            compare(path.length, data.pieces)
            compare(SchemaPath.cycle(path), data.cycle)
            compare(SchemaPath.length(path), data.length)
        }

        // Points along the whole path; the jump from the room's exit (y 40) to the
        // exhaust line (y 42) adds no length.
        function test_pointAt_data() {
            return [
                { tag: "begin", step: "details", at: 0, x: 0, y: 140, angle: 0 },
                { tag: "heater end", step: "heaters", at: 1, x: 256, y: 140, angle: 0 },
                { tag: "half of two", step: "coolers", at: 0.5, x: 176, y: 140, angle: 0 },
                { tag: "going up", step: "details", at: (532 + 32 + 50) / 1228, x: 564, y: 90, angle: -90 },
                { tag: "room exit", step: "details", at: 696 / 1228, x: 532, y: 40, angle: 180 },
                { tag: "exhaust", step: "details", at: 697 / 1228, x: 531, y: 42, angle: 180 },
                { tag: "end", step: "final", at: 1, x: 0, y: 42, angle: 180 }
            ]
        }

        function test_pointAt(data) {
            var p = SchemaPath.pointAt(SchemaPath.pieces(data.step), data.at)
            fuzzyCompare(p.x, data.x, 1e-6)
            fuzzyCompare(p.y, data.y, 1e-6)
            fuzzyCompare(p.angle, data.angle, 1e-6)
        }

        function test_noPointOnEmptyPath() {
            compare(SchemaPath.pointAt(SchemaPath.pieces("start"), 0.5), null)
        }

        function markers() {
            var list = []
            for (var i = 0; i < view.children.length; ++i) {
                if (view.children[i].text === ">")
                    list.push(view.children[i])
            }
            return list
        }

        function test_markers() {
            compare(markers().length, 3)
            for (var m of markers())
                verify(!m.visible)
            host.wizardState.step = "heaters"
            // Marker 1 runs at once, the others wait visibly at the start.
            tryVerify(function() { return view.progress0 > 0.1 })
            var list = markers()
            verify(list[0].visible)
            compare(list[0].rotation, 0)
            fuzzyCompare(list[0].scale, view.scaleFactor, 1e-6)
            host.wizardState.step = "start"
            for (m of markers())
                verify(!m.visible)
        }

        // The markers run only while the drawing shows: a wizard page under the next one
        // would keep the window drawing.
        function test_markersRestWhileHidden() {
            host.wizardState.step = "heaters"
            verify(view.flowRunning)
            view.visible = false
            verify(!view.flowRunning)
            view.visible = true
            verify(view.flowRunning)
        }

        // The air moves in steps of twice the markers' spacing, a few a second, not once per
        // frame: each step redraws the whole window. The three keep their spacing, and a
        // marker crosses the path in one cycle.
        function test_markersStep() {
            var moves = 0
            var clock = Date.now()
            view.progress0Changed.connect(function () { moves += 1 })
            host.wizardState.step = "heaters"
            // Looked at between events, when the three have moved together.
            var samples = []
            tryVerify(function () {
                samples.push([view.progress0, view.progress1, view.progress2])
                return view.progress0 >= 1
            }, 10000)
            var crossing = Date.now() - clock
            verify(crossing > 1800, "the path crossed in " + crossing + " ms")
            verify(moves / (crossing / 1000) <= 3, moves + " moves in " + crossing + " ms")
            var step = view.markerDelay / SchemaPath.cycle(view.motionPath)
            for (var s of samples) {
                fuzzyCompare(s[0] / step, Math.round(s[0] / step), 1e-9)
                if (s[0] >= 2 * step && s[0] < 1) {
                    fuzzyCompare(s[1], s[0] - step, 1e-9)
                    fuzzyCompare(s[2], s[0] - 2 * step, 1e-9)
                }
            }
        }
    }
}
