import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/vcontrol/Components"
import "../common"

Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app }

    Component {
        id: delegateComponent
        VNavigationDelegate { width: 400; height: 60 }
    }
    Component { id: sliderComponent; VSlider { x: 20; y: 100; width: 300; from: 0; to: 100 } }

    SignalSpy { id: editSpy; signalName: "actionEdit" }
    SignalSpy { id: removeSpy; signalName: "actionRemove" }
    SignalSpy { id: clickedSpy; signalName: "clicked" }

    TestCase {
        name: "Navigation"
        when: windowShown

        function make(props) {
            var base = { selected: false, type: "device", uid: "u1", name: "Котёл" }
            for (var key in props)
                base[key] = props[key]
            return createTemporaryObject(delegateComponent, root, base)
        }

        function test_typeIcon_data() {
            var path = "qrc:/vcontrol/resources/SVG/icon__%1_shape.svg"
            return [
                { tag: "device", type: "device", icon: path.arg("flash") },
                { tag: "group", type: "group", icon: path.arg("folder") },
                { tag: "member", type: "member", icon: path.arg("user") },
                { tag: "other", type: "sensor", icon: path.arg("flash") },
                { tag: "empty", type: "", icon: path.arg("flash") }
            ]
        }

        function test_typeIcon(data) {
            var row = make({ type: data.type })
            compare(row.typeIcon.source.toString(), data.icon)
        }

        function test_status_data() {
            return [
                { tag: "-1", level: -1, source: "", color: "transparent" },
                { tag: "0", level: 0, source: "error", color: "#FF4256" },
                { tag: "1", level: 1, source: "alert", color: "#FFBD00" },
                { tag: "2", level: 2, source: "warning", color: "#0066FF" },
                { tag: "3", level: 3, source: "", color: "transparent" }
            ]
        }

        function test_status(data) {
            var row = make({})
            row.statusIcon.level = data.level
            var source = row.statusIcon.source.toString()
            if (data.source === "")
                compare(source, "")
            else
                compare(source, "qrc:/vcontrol/resources/SVG/icon__" + data.source + "_shape.svg")
            verify(Qt.colorEqual(row.statusIcon.color, data.color))
            if (data.level !== -1) {
                verify(row.statusIcon.animation.running)
                tryCompare(row.statusIcon.animation, "running", false)
                compare(row.statusIcon.scale, 1)
                compare(row.statusIcon.opacity, 1)
            }
            // The same level again plays no pulse.
            row.statusIcon.level = data.level
            verify(!row.statusIcon.animation.running)
        }

        function test_arrangement_data() {
            return [
                { tag: "74 is a line", height: 74, plate: false, closed: 20, open: 60, columns: 2 },
                { tag: "75 is a plate", height: 75, plate: true, closed: 4, open: 92, columns: 1 }
            ]
        }

        function test_arrangement(data) {
            var row = make({ height: data.height })
            compare(row.plateArrangement, data.plate)
            compare(row.title.leftMargin, data.closed)
            row.swipe.open(SwipeDelegate.Right)
            tryCompare(row.swipe, "complete", true)
            compare(row.swipe.position, -1)
            compare(row.swipe.rightItem.columns, data.columns)
            row.swipe.rightItem.width = 100
            compare(row.swipeOffset, 100)
            compare(row.title.leftMargin, data.open)
            // A window at rest draws no frame of its own: ask for one.
            row.Window.window.update()
            waitForRendering(row)
            // Either way the title stands 92 into the plate once the panel is open.
            compare(row.title.x, 92)
            verify(!row.statusIcon.visible)
        }

        function test_actions_data() {
            return [
                { tag: "edit", button: "editButton", edit: 1, remove: 0 },
                { tag: "remove", button: "removeButton", edit: 0, remove: 1 }
            ]
        }

        function test_actions(data) {
            var row = make({})
            editSpy.target = row; editSpy.clear()
            removeSpy.target = row; removeSpy.clear()
            mouseClick(findChild(row, "dots"))
            tryCompare(row.swipe, "complete", true)
            var button = findChild(row.swipe.rightItem, data.button)
            row.Window.window.update()
            waitForRendering(row)
            mouseClick(button)
            compare(editSpy.count, data.edit)
            compare(removeSpy.count, data.remove)
            tryCompare(row.swipe, "position", 0)
        }

        function test_dotsCloseAnOpenRow() {
            var row = make({})
            row.swipe.open(SwipeDelegate.Right)
            tryCompare(row.swipe, "complete", true)
            mouseClick(findChild(row, "dots"))
            tryCompare(row.swipe, "position", 0)
        }

        function test_checkable() {
            var row = make({ checkable: true })
            clickedSpy.target = row; clickedSpy.clear()
            verify(!row.swipe.enabled)
            verify(!findChild(row, "dots").visible)
            var box = findChild(row, "checkBox")
            verify(box.visible)
            compare(findChild(row, "plateBackground").opacity, 0.05)
            row.checked = true
            compare(findChild(row, "plateBackground").opacity, 0.1)
            verify(box.checked)
            mouseClick(box, 10, 10)
            compare(clickedSpy.count, 1)
        }

        function test_highlightDims() {
            var row = make({ highlight: false })
            tryCompare(findChild(row, "plate"), "opacity", 0.4)
        }

        function test_sliderPress() {
            var slider = createTemporaryObject(sliderComponent, root)
            var track = findChild(slider, "track")
            var hint = findChild(slider, "hint")
            compare(track.height, 2)
            verify(!hint.visible)
            slider.hint.text = "50 %"
            verify(hint.visible)
            compare(hint.y + hint.height, -32)
            mousePress(slider, slider.handle.x + 15, slider.height / 2)
            compare(track.height, 4)
            verify(Qt.colorEqual(track.gradient.stops[0].color, "#0066FF"))
            tryCompare(hint, "opacity", 1)
            mouseRelease(slider, slider.handle.x + 15, slider.height / 2)
            compare(track.height, 2)
            verify(Qt.colorEqual(track.gradient.stops[1].color, "#929292"))
        }

        function test_sliderEnds() {
            var slider = createTemporaryObject(sliderComponent, root)
            compare(slider.handle.x, slider.leftPadding)
            slider.value = 100
            compare(slider.handle.x + slider.handle.width, slider.leftPadding + slider.availableWidth)
        }
    }
}
