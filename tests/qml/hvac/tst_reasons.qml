import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "../common"
import "../common/reasons.js" as Reasons

// A refused value's reason on the schema wizard's pages and on the schema selection page:
// it lies over no caption, field, note or other reason, in either language, at the
// program's default size and on a full HD screen ("Это не число" under dI stood over the
// caption of dP).
DeviceHost {
    id: host

    readonly property string folder: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/"

    TestCase {
        id: test
        name: "HvacReasons"
        when: windowShown

        property string pageOnTop: {
            var page = host.stackView ? host.stackView.currentItem : null
            if (!page || page.currentUrl === undefined)
                return ""
            return String(page.currentUrl).replace(host.folder, "")
        }

        function initTestCase() {
            verify(SIM.start(), "simulated controller on " + SIM.address)
        }

        function cleanup() {
            INFO.applayTranslator("ru")
        }

        function waitForPage(file) {
            tryCompare(test, "pageOnTop", file, 10000)
            tryCompare(host.stackView, "busy", false)
        }

        function connection() {
            return { "connection": { "protocol": "TCP", "devIP": SIM.address, "addr": 1, "devName": "ПЛК" },
                     "parameters": { "uid": "", "swGuid": "ca734696f9b846c8a78ff37a5f91ae62" } }
        }

        function start(data) {
            INFO.applayTranslator(data.lang)
            verify(SIM.clear())
            verify(SIM.setCoils(1, [1]))
            var block = []
            for (var r = 2000; r <= 2025; ++r)
                block.push(r === 2000 ? 4 : 10)
            verify(SIM.setHolding(2000, block))
            host.width = data.w
            host.height = data.h
            host.start()
            host.window.width = data.w
            host.window.height = data.h
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        // The number entries shown on the page, in page order.
        function entries(page) {
            var found = []
            var walk = function (item) {
                for (var k = 0; k < item.children.length; ++k) {
                    var child = item.children[k]
                    if (!child.visible)
                        continue
                    if (child.refused !== undefined && child.entryName !== undefined)
                        found.push(child)
                    else
                        walk(child)
                }
            }
            walk(page)
            return found
        }

        // Shows `field` in the page's scrolled area, as the user scrolls to it.
        function reveal(field) {
            for (var view = field.parent; view; view = view.parent) {
                if (view.contentY === undefined || view.flicking === undefined)
                    continue
                var at = field.mapToItem(view.contentItem, 0, 0)
                if (at.y < view.contentY || at.y + field.height + 60 > view.contentY + view.height)
                    view.contentY = Math.max(0, Math.min(at.y - 40, view.contentHeight - view.height))
            }
        }

        // Two entries one under the other refused, then put right, as a user does (leaving
        // with Tab whatever the field holds).
        function refuseTwo(page, what) {
            var list = entries(page)
            verify(list.length >= 2, what)
            for (var i = 0; i < 2; ++i) {
                reveal(list[i])
                Reasons.refuse(test, list[i], i === 0 ? "1,5e3" : "x")
                Reasons.expectClear(test, host.view, what + ", entry " + i)
            }
            for (i = 0; i < 2; ++i) {
                reveal(list[i])
                Reasons.refuse(test, list[i], String(list[i].from), true)
            }
        }

        // Each language at each size once over the two tests: the wizard's walk is long.
        function test_reasons_data() {
            return [{ tag: "ru, 800", lang: "ru", w: 798, h: 566 }, { tag: "en, 1920", lang: "en", w: 1918, h: 1046 }]
        }

        // Water heater, no cooler: every page of typed numbers that road shows.
        function test_reasons(data) {
            start(data)
            host.openEntry(host.folder + "ConfigWizardStart.qml", connection())
            waitForPage("ConfigWizardStart.qml")
            tryCompare(host.stackView.currentItem, "forwardVisible", true, 10000)
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            var buttons = []
            var walk = function (item) {
                for (var i = 0; i < item.children.length; ++i) {
                    if (item.children[i] instanceof RadioButton)
                        buttons.push(item.children[i])
                    walk(item.children[i])
                }
            }
            walk(host.stackView.currentItem)
            // The second heater, in either language: the water one.
            verify(buttons.length === 2)
            mouseClick(buttons[1])
            host.forward()
            waitForPage("ConfigWizardAddHeaterDetails.qml")
            refuseTwo(host.stackView.currentItem, "heater details")
            host.forward()
            waitForPage("ConfigWizardAddCooler.qml")
            host.forward()
            waitForPage("ConfigWizardAddFanDetails.qml")
            refuseTwo(host.stackView.currentItem, "fan details")
            host.forward()
            waitForPage("ConfigWizardAddDetails.qml")
            // dI and dP, one under the other.
            var details = host.stackView.currentItem
            var di = findChild(details, "di").input
            var dp = findChild(details, "dp").input
            reveal(di)
            Reasons.refuse(test, di, "x")
            Reasons.expectClear(test, host.view, "dI refused")
            reveal(dp)
            Reasons.refuse(test, dp, "1000")
            Reasons.expectClear(test, host.view, "dP refused under it")
        }

        // The wizard's heater details at the program's default size, more fields than the
        // page shows: Tab down them all and Shift+Tab back; each shows whole in the page.
        function test_tabThroughWizard() {
            start({ lang: "ru", w: 798, h: 566 })
            host.openEntry(host.folder + "ConfigWizardStart.qml", connection())
            waitForPage("ConfigWizardStart.qml")
            tryCompare(host.stackView.currentItem, "forwardVisible", true, 10000)
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            host.forward()
            waitForPage("ConfigWizardAddHeaterDetails.qml")
            var list = entries(host.stackView.currentItem)
            verify(list.length > 2)
            var flick = null
            for (var p = list[0].parent; p && !flick; p = p.parent) {
                if (p.contentY !== undefined && p.flicking !== undefined)
                    flick = p
            }
            verify(flick)
            verify(flick.contentHeight > flick.height, "more than the page shows")
            // Whatever control has the focus in the page shows whole there.
            var fault = ""
            var inPage = false
            var seen = function () {
                var item = host.window.activeFocusItem
                inPage = Reasons.within(item, flick)
                if (!inPage)
                    return true
                while (item.parent && item.parent.contentItem === item && item.parent.contentY === undefined)
                    item = item.parent
                var at = item.mapToItem(flick, 0, 0)
                fault = (item.entryName || String(item)) + " at " + Math.round(at.y) + " of " + Math.round(flick.height)
                return at.y >= -0.5 && at.y + item.height <= flick.height + 0.5
            }
            // Counted in waits, as the wall clock may be set on meanwhile.
            var soon = function () {
                for (var waited = 0; !seen(); waited += 20, wait(20)) {
                    if (waited > 5000)
                        return false
                }
                return true
            }
            reveal(list[0])
            mouseClick(list[0])
            tryVerify(function() { return Reasons.input(list[0]).activeFocus })
            var steps = 0
            var reachedLast = false
            for (; steps < 40; ++steps) {
                keyClick(Qt.Key_Tab)
                verify(soon(), "Tab " + (steps + 1) + ": " + fault)
                reachedLast = reachedLast || Reasons.input(list[list.length - 1]).activeFocus
                if (!inPage) {
                    ++steps
                    break
                }
            }
            verify(reachedLast, "Tab reaches the last entry")
            for (var back = 0; back < steps; ++back) {
                keyClick(Qt.Key_Backtab)
                verify(soon(), "Shift+Tab " + (back + 1) + ": " + fault)
            }
            verify(Reasons.input(list[0]).activeFocus, "back in the first entry")
        }

        // The schema selection page's table at the program's default size: Tab down every
        // row and Shift+Tab back up; each editor that takes the focus shows whole, above the
        // default button's bar that lies over the table's bottom, and a key typed lands there.
        function test_tabThrough() {
            start({ lang: "ru", w: 798, h: 566 })
            host.openEntry(host.folder + "Config.qml", connection())
            tryVerify(function() {
                var top = host.stackView.currentItem
                return top && top.currentUrl === host.folder + "Config.qml" && top.forwardVisible
            }, 10000)
            tryCompare(host.stackView, "busy", false)
            var config = host.stackView.currentItem
            var view = config.listView
            var editors = []
            for (var row = 0; row < config.listModel.count; ++row)
                editors.push(findChild(view.itemAtIndex(row), "editor"))
            verify(editors.length > 4 && editors.every(function (e) { return e !== null }))
            // The default button's bar, over the table's bottom.
            var bar = 0
            for (var c = 0; c < view.parent.children.length; ++c) {
                if (view.parent.children[c] !== view)
                    bar = view.parent.children[c].height
            }
            verify(bar > 0)
            var fault = ""
            var editorWithFocus = function () {
                for (var i = 0; i < editors.length; ++i) {
                    if (editors[i].activeFocus)
                        return i
                }
                return -1
            }
            // Whole beside the view's sides and above the bar.
            var seen = function (expected) {
                var i = editorWithFocus()
                if (i !== expected) {
                    fault = "the focus is in " + (i < 0 ? String(host.window.activeFocusItem) : "row " + i)
                    return false
                }
                var at = editors[i].mapToItem(view, 0, 0)
                fault = "row " + i + " at " + Math.round(at.y) + " of " + Math.round(view.height - bar)
                return at.y >= -0.5 && at.y + editors[i].height <= view.height - bar + 0.5
            }
            var soon = function (expected) {
                for (var waited = 0; !seen(expected); waited += 20, wait(20)) {
                    if (waited > 5000)
                        return false
                }
                return true
            }
            mouseClick(editors[0])
            verify(soon(0), fault)
            for (row = 1; row < editors.length; ++row) {
                keyClick(Qt.Key_Tab)
                verify(soon(row), "Tab to row " + row + ": " + fault)
            }
            for (row = editors.length - 2; row >= 0; --row) {
                keyClick(Qt.Key_Backtab)
                verify(soon(row), "Shift+Tab to row " + row + ": " + fault)
            }
        }

        // The schema selection page's table: an entry refused, the row under it typed in.
        function test_config_data() {
            return [{ tag: "en, 800", lang: "en", w: 798, h: 566 }, { tag: "ru, 1920", lang: "ru", w: 1918, h: 1046 }]
        }

        function test_config(data) {
            start(data)
            host.openEntry(host.folder + "Config.qml", connection())
            tryVerify(function() {
                var top = host.stackView.currentItem
                return top && top.currentUrl === host.folder + "Config.qml" && top.forwardVisible
            }, 10000)
            tryCompare(host.stackView, "busy", false)
            var config = host.stackView.currentItem
            var view = config.listView
            var editorOf = function (row) {
                view.positionViewAtIndex(row, ListView.Contain)
                return findChild(view.itemAtIndex(row), "editor")
            }
            var shown = []
            for (var row = 0; row < config.listModel.count && shown.length < 3; ++row) {
                var e = editorOf(row)
                if (e && e.refused !== undefined)
                    shown.push(row)
            }
            verify(shown.length === 3, "three number rows")
            Reasons.reveal(test, view, editorOf(shown[0]))
            Reasons.refuse(test, editorOf(shown[0]), "x")
            Reasons.expectClear(test, host.view, "first row refused")
            Reasons.reveal(test, view, editorOf(shown[1]))
            Reasons.refuse(test, editorOf(shown[1]), "1e9")
            Reasons.expectClear(test, host.view, "second row refused")
            Reasons.reveal(test, view, editorOf(shown[2]))
            Reasons.typeInto(test, editorOf(shown[2]))
            Reasons.expectClear(test, host.view, "typing in the row below")
        }
    }
}
