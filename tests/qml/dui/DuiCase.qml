import QtQuick
import QtQuick.Controls
import QtTest

// What the page tests share: a description loaded, the first screen pushed onto the host's
// stack, and lookups of the elements it built.
TestCase {
    id: testCase

    property var host
    readonly property var page: host ? host.stack.currentItem : null

    function openScreen(fixture, preloads, screenId) {
        host.showPreloads = preloads === true
        host.stack.clear(StackView.Immediate)
        // A fresh start: the device adds a description's variables only where none of the name exists.
        DATA.clear()
        verify(DeviceDriver.load(fixture))
        host.stack.push("qrc:/vcontrol/Pages/DUI.qml",
                        { device: DEVICE, group: GROUP, hmiScreenId: screenId === undefined ? null : screenId },
                        StackView.Immediate)
        tryVerify(function() { return host.stack.currentItem !== null && host.stack.currentItem.isDuiPage === true })
        // A stack in a transition refuses pushes; clicks need the column laid out.
        tryCompare(host.stack, "busy", false)
        drawn(host.stack.currentItem)
        clearLog()
        return host.stack.currentItem
    }

    // Waits until the item has been drawn. A window at rest draws no frame of its own, so
    // one is asked for: the item may have been drawn already.
    function drawn(item) {
        item.Window.window.update()
        waitForRendering(item)
    }

    // A suite whose transport logs elsewhere puts its own here.
    function clearLog() {
        LOG.clear()
    }

    // The elements of a screen in the order of the column.
    function elementsOf(screen) {
        const column = findChild(screen, "elementColumn")
        const list = []
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i]
            if (child.subtype !== undefined)
                list.push(child)
        }
        return list
    }

    function element(screen, caption) {
        const list = elementsOf(screen)
        for (let i = 0; i < list.length; ++i) {
            const props = list[i].properties
            if (props && (props.caption === caption || props.text === caption))
                return list[i]
        }
        return null
    }

    property int clicks: 0

    // Clicks at alternating points, so that two in a row never make a double click.
    function click(item, x, y) {
        const shift = (clicks++ % 2) ? 12 : -12
        mouseClick(item, (x === undefined ? item.width / 2 : x) + shift, y === undefined ? item.height / 2 : y)
    }

    function arrive(name, value) {
        verify(DeviceDriver.arrive(name, value))
    }

    function valueText(item) {
        return findChild(item, "value").text
    }
}
