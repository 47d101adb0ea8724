import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "../common/reasons.js" as Reasons
import "qrc:/Components/entries.js" as Entries
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

// Wherever the focus goes on a module page with more fields than the window shows, by Tab,
// Shift+Tab, a click or a save held back by a refused entry, the field comes whole into
// sight, and what the user types lands where he sees it. A refused text the focus comes
// back to is selected: a quick correction takes its place.
Item {
    id: root
    width: 798
    height: 566

    TestCase {
        id: test
        name: "FocusInSight"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost { width: root.width; height: root.height } }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      10000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy && !RECORDER.pending() })
        }

        function cell(view, index, name) {
            view.positionViewAtIndex(index, ListView.Contain)
            var found = findChild(view.itemAtIndex(index), name)
            verify(found, name + " of row " + index)
            return found
        }

        function open(url, hwType, name) {
            host.openEntry(url, { "parameters": { "hwType": hwType } })
            waitStack(base([name]))
            return host.page
        }

        function forward(names) {
            verify(host.forward())
            waitStack(base(names))
            return host.page
        }

        function selvo() {
            RECORDER.setRegisters(0x0010, [1, 1, 1, 2, 1, 2, 7, 1, 3, 4, 5, 6, 3, 4, 3, 4])
            return open("qrc:/Devices/Selvo/SelvoXConfig.qml", 4096, "SelvoXConfig")
        }

        function selmo() {
            RECORDER.setRegisters(0x0010, [1, 1, 2, 1, 1, 1, 1, 1])
            return open("qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
        }

        readonly property var pages: ({
            "Selvo parameters": function() {
                selvo()
                return forward(["SelvoXConfig", "SelvoXConfigDetail"])
            },
            "Selvo test": function() {
                selvo()
                forward(["SelvoXConfig", "SelvoXConfigDetail"])
                return forward(["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"])
            },
            "Selmo parameters": function() {
                selmo()
                return forward(["SelmoConfig", "SelmoConfigDetail"])
            },
            "Selmo input test": function() {
                selmo()
                forward(["SelmoConfig", "SelmoConfigDetail"])
                return forward(["SelmoConfig", "SelmoConfigDetail", "SelmoTest"])
            }
        })

        // What shows of a focused text: a spin box's or a combo box's whole control.
        function fieldOf(item) {
            var field = item
            while (field.parent && field.parent.contentItem === field && field.parent.contentY === undefined)
                field = field.parent
            return field
        }

        // Where `item` fails to show whole: in each view around it, beside its header and
        // within its sides, and in the window. Empty when it shows whole.
        function outOfSight(item) {
            for (var view = item.parent; view; view = view.parent) {
                if (view.contentY === undefined || view.flicking === undefined)
                    continue
                var at = item.mapToItem(view, 0, 0)
                var top = view.headerItem && view.headerItem.visible && view.headerPositioning !== ListView.InlineHeader
                        ? view.headerItem.height : 0
                if (at.y < top - 0.5 || at.y + item.height > view.height + 0.5
                        || at.x < -0.5 || at.x + item.width > view.width + 0.5)
                    return "at " + Math.round(at.x) + "," + Math.round(at.y) + " in a view of "
                            + Math.round(view.width) + "x" + Math.round(view.height) + " under a header of " + top
            }
            var inWindow = item.mapToItem(host.window.contentItem, 0, 0)
            if (inWindow.x < -0.5 || inWindow.y < -0.5 || inWindow.x + item.width > host.window.contentItem.width + 0.5
                    || inWindow.y + item.height > host.window.contentItem.height + 0.5)
                return "at " + Math.round(inWindow.x) + "," + Math.round(inWindow.y) + " in the window"
            return ""
        }

        function describe(item) {
            var field = fieldOf(item)
            return (field.entryName || field.objectName || String(field)) + " \"" + (item.text !== undefined ? item.text : "") + "\""
        }

        // The item with the focus shows whole: the field the keys go to is where the user looks.
        function expectFocusInSight(what) {
            var fault = ""
            var seen = function() {
                var item = host.window.activeFocusItem
                if (!item) {
                    fault = "nothing has the focus"
                    return false
                }
                fault = outOfSight(fieldOf(item))
                if (fault !== "")
                    fault = describe(item) + " " + fault
                return fault === ""
            }
            // Asked again as the window moves on, for a while: counted in waits, as the wall
            // clock may be set on meanwhile.
            for (var waited = 0; !seen() && waited < 5000; waited += 20)
                wait(20)
            verify(fault === "", what + ": " + fault)
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            JSL_Selvo.io.deviceHash = undefined
            JSL_Selmo.io.deviceHash = undefined
        }

        function start(name) {
            root.width = 798
            root.height = 566
            host = createTemporaryObject(hostComponent, root)
            host.window.width = 798
            host.window.height = 566
            return pages[name]()
        }

        // The Selvo parameters at the program's default size: in Uin 1.1's output minimum,
        // Tab twice goes to its filter past the right edge; a "5" typed made its 10 a 105 there
        // unseen.
        function test_tabToTheFilter() {
            var page = start("Selvo parameters")
            var view = page.listView
            var first = cell(view, 0, "fieldY0")
            mouseClick(first)
            tryVerify(function() { return first.activeFocus })
            var filter = cell(view, 0, "filter")
            verify(outOfSight(filter) !== "", "the filter starts out of sight")
            var before = filter.text
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(filter.activeFocus, "the focus is in Uin 1.1's filter")
            expectFocusInSight("two Tabs")
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_5)
            compare(filter.text, before + "5")
            compare(outOfSight(filter), "", "the 5 lands in sight")
            keyClick(Qt.Key_Backtab)
            keyClick(Qt.Key_Backtab)
            verify(first.activeFocus, "back in the output minimum")
            expectFocusInSight("two Shift+Tabs")
        }

        // Tab through every field of the page, down to its last row, and Shift+Tab back to
        // the first: each field that takes the focus shows whole.
        function test_tabThrough_data() {
            return [{ tag: "Selvo parameters", first: "fieldX0" },
                    { tag: "Selvo test", first: "filter" },
                    { tag: "Selmo parameters", first: "fieldX0" },
                    { tag: "Selmo input test", first: "inputFilter" }]
        }

        function test_tabThrough(data) {
            var page = start(data.tag)
            var view = page.listView
            var first = cell(view, 0, data.first)
            mouseClick(first)
            tryVerify(function() { return first.activeFocus })
            var lastRow = view.count - 1
            var reachedLast = false
            var steps = 0
            for (; steps < 80 && !reachedLast; ++steps) {
                keyClick(Qt.Key_Tab)
                expectFocusInSight("Tab " + (steps + 1))
                reachedLast = Reasons.within(host.window.activeFocusItem, view.itemAtIndex(lastRow))
            }
            verify(reachedLast, "Tab reaches the last row")
            for (var back = 0; back < steps; ++back) {
                keyClick(Qt.Key_Backtab)
                expectFocusInSight("Shift+Tab " + (back + 1))
            }
            verify(first.activeFocus, "Shift+Tab comes back to the first field")
        }

        // A click on a field that shows only in part brings it whole into sight.
        function test_clickOnAFieldInPart() {
            var page = start("Selvo parameters")
            var view = page.listView
            var filter = cell(view, 0, "filter")
            // Its left half shows at the right edge.
            view.contentX = filter.mapToItem(view.contentItem, 0, 0).x + filter.width / 2 - view.width
            tryVerify(function() { return outOfSight(filter) !== "" })
            mouseClick(filter, 5, filter.height / 2)
            tryVerify(function() { return filter.activeFocus })
            expectFocusInSight("a click")
        }

        // After a refusal the text stays; the focus coming back selects it, whatever brings
        // it back, so that the correction typed at once takes its place ("999" did become
        // "9991").
        function test_refusedTextSelected_data() {
            return [{ tag: "Shift+Tab", how: "backtab" },
                    { tag: "a click", how: "click" },
                    { tag: "a held save", how: "save" }]
        }

        function test_refusedTextSelected(data) {
            var page = start("Selvo parameters")
            var view = page.listView
            var filter = cell(view, 0, "filter")
            Reasons.reveal(test, view, filter)
            Reasons.refuse(test, filter, "9999")
            verify(!filter.activeFocus)
            if (data.how === "backtab") {
                keyClick(Qt.Key_Backtab)
            } else if (data.how === "click") {
                mouseClick(filter)
            } else {
                mouseClick(page.saveButton)
                tryVerify(function() { return Entries.shown !== null && Entries.shown.opened })
                mouseClick(Entries.shown.standardButton(Dialog.Ok))
                tryVerify(function() { return Entries.shown === null })
            }
            tryVerify(function() { return filter.activeFocus })
            tryCompare(filter, "selectedText", "9999")
            keyClick(Qt.Key_1)
            compare(filter.text, "1")
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return !filter.refused })
        }
    }
}
