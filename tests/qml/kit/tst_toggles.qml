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

    Component { id: checkComponent; VCheckBox { width: 200; height: 20; text: "Параметр" } }
    Component { id: switchComponent; VSwitch { width: 200; height: 40; text: "Насос" } }
    Component {
        id: groupComponent
        Item {
            property alias first: first
            property alias second: second
            ButtonGroup { id: group; exclusive: true }
            VCheckBox { id: first; width: 200; text: "Первый"; ButtonGroup.group: group; checked: true }
            VCheckBox { id: second; y: 40; width: 200; text: "Второй"; ButtonGroup.group: group }
        }
    }

    SignalSpy { id: toggledSpy; signalName: "toggled" }
    SignalSpy { id: clickedSpy; signalName: "clicked" }
    SignalSpy { id: indicatorSpy; signalName: "indicatorClicked" }

    TestCase {
        name: "Toggles"
        when: windowShown

        function watch(target) {
            toggledSpy.clear(); clickedSpy.clear(); indicatorSpy.clear()
            toggledSpy.target = target
            clickedSpy.target = target
            indicatorSpy.target = target.indicatorClicked !== undefined ? target : null
        }

        function test_checkBoxClick_data() {
            return [
                { tag: "indicator", x: 10, indicator: 1, clicked: 0 },
                { tag: "label", x: 120, indicator: 0, clicked: 1 }
            ]
        }

        function test_checkBoxClick(data) {
            var box = createTemporaryObject(checkComponent, root)
            watch(box)
            mouseClick(box, data.x, 10)
            verify(box.checked)
            compare(toggledSpy.count, 1)
            compare(indicatorSpy.count, data.indicator)
            compare(clickedSpy.count, data.clicked)
            mouseClick(box, data.x, 10)
            verify(!box.checked)
            compare(toggledSpy.count, 2)
        }

        function test_checkBoxKeepsBinding() {
            var box = createTemporaryObject(checkComponent, root)
            var source = Qt.createQmlObject("import QtQml; QtObject { property bool on: false }", box)
            box.checked = Qt.binding(function() { return source.on })
            mouseClick(box, 10, 10)
            verify(box.checked)
            source.on = true
            source.on = false
            verify(!box.checked)
        }

        function test_checkBoxInExclusiveGroup_data() {
            return [
                { tag: "indicator unchecks", x: 10, checked: false, toggled: 1 },
                { tag: "label keeps it", x: 120, checked: true, toggled: 0 }
            ]
        }

        function test_checkBoxInExclusiveGroup(data) {
            var pair = createTemporaryObject(groupComponent, root)
            watch(pair.first)
            mouseClick(pair.first, data.x, 10)
            compare(pair.first.checked, data.checked)
            compare(toggledSpy.count, data.toggled)
        }

        function test_checkBoxLook() {
            var box = createTemporaryObject(checkComponent, root)
            verify(Qt.colorEqual(box.contentItem.color, "#929292"))
            compare(box.indicator.background.opacity, 0.2)
            compare(box.contentItem.leftPadding, 20)
            box.checked = true
            verify(Qt.colorEqual(box.contentItem.color, "white"))
            verify(Qt.colorEqual(box.indicator.background.color, "#0066FF"))
            box.enabled = false
            verify(Qt.colorEqual(box.contentItem.color, "#929292"))
            box.text = ""
            verify(!box.contentItem.visible)
        }

        function test_disabledIgnoresClicks_data() {
            return [
                { tag: "check box indicator", component: checkComponent, x: 10, y: 10 },
                { tag: "check box label", component: checkComponent, x: 120, y: 10 },
                { tag: "switch knob", component: switchComponent, x: 180, y: 20 },
                { tag: "switch label", component: switchComponent, x: 40, y: 20 }
            ]
        }

        function test_disabledIgnoresClicks(data) {
            var control = createTemporaryObject(data.component, root, { enabled: false })
            watch(control)
            mouseClick(control, data.x, data.y)
            verify(!control.checked)
            compare(toggledSpy.count, 0)
        }

        function test_switchClick_data() {
            return [
                { tag: "knob", x: 180, clicked: 0 },
                { tag: "label", x: 40, clicked: 1 }
            ]
        }

        function test_switchClick(data) {
            var control = createTemporaryObject(switchComponent, root)
            watch(control)
            mouseClick(control, data.x, 20)
            verify(control.checked)
            compare(toggledSpy.count, 1)
            compare(clickedSpy.count, data.clicked)
        }

        function test_switchKnob_data() {
            return [
                { tag: "animated", animated: true },
                { tag: "at once", animated: false }
            ]
        }

        function test_switchKnob(data) {
            var control = createTemporaryObject(switchComponent, root, { animated: data.animated })
            var knob = findChild(control, "knob")
            var track = findChild(control, "track")
            compare(control.indicator.width, 46)
            compare(track.radius, 15)
            control.checked = true
            if (data.animated) {
                verify(knob.x < 21)
                tryCompare(knob, "x", 21)
            }
            compare(knob.x, 21)
            compare(track.opacity, 1)
            compare(findChild(control, "knobOverlay").opacity, 1)
            control.enabled = false
            verify(Qt.colorEqual(knob.color, "#929292"))
        }
    }
}
