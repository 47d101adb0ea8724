import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "../common/reasons.js" as Reasons
import "qrc:/Components/entries.js" as Entries

// A refused value's reason in the parameter table: under its editor, over no other editor,
// name, comment, reason or the column header, in either language, at the program's default
// size and on a full HD screen, also while the user types in the row below; hidden while
// its editor is scrolled out of sight.
Item {
    id: root
    width: 798
    height: 566

    TestCase {
        id: test
        name: "TableReasons"
        when: windowShown

        property var host
        property string path: TOOLS.tempPath("reasons.json")

        Component { id: hostComponent; DeviceHost { width: root.width; height: root.height } }

        // Fractions and whole numbers by turns, with a comment each, enough to scroll.
        function description() {
            var data = []
            for (var i = 0; i < 30; ++i) {
                var whole = i % 2 === 1
                data.push({ "name": "p" + i, "group": i < 15 ? "A" : "B", "type": whole ? "ushort" : "float",
                            "value": 1, "min": 0, "max": 10, "decimal": 2,
                            "description": "Параметр номер " + i + " с описанием в несколько слов",
                            "source": { "modbus": { "register": 10 + 2 * i, "period": 1000, "address": 1 } } })
            }
            return { "data": data }
        }

        function rowIndex(page, name) {
            for (var i = 0; i < page.tableModel.count; ++i) {
                if (page.tableModel.get(i).name === name)
                    return i
            }
            return -1
        }

        function editor(page, name) {
            var view = page.listView
            var index = rowIndex(page, name)
            view.positionViewAtIndex(index, ListView.Contain)
            var row = view.itemAtIndex(index)
            verify(row, name)
            var found = findChild(row, "decimalEditor") || findChild(row, "spinEditor")
            verify(found, name)
            Reasons.reveal(test, view, found)
            return found
        }

        function test_reasons_data() {
            var rows = []
            var sizes = [{ name: "800", w: 798, h: 566 }, { name: "1920", w: 1918, h: 1046 }]
            for (var s = 0; s < sizes.length; ++s) {
                for (var l = 0; l < 2; ++l) {
                    var lang = l === 0 ? "ru" : "en"
                    rows.push({ tag: lang + ", " + sizes[s].name, lang: lang, w: sizes[s].w, h: sizes[s].h })
                }
            }
            return rows
        }

        function cleanup() {
            TOOLS.setLanguage("ru")
        }

        function open(data) {
            TOOLS.setLanguage(data.lang)
            root.width = data.w
            root.height = data.h
            RECORDER.ok = true
            RECORDER.clear()
            host = createTemporaryObject(hostComponent, root)
            host.window.width = data.w
            host.window.height = data.h
            verify(TOOLS.writeFile(path, JSON.stringify(description())))
            var page = host.openEntry("qrc:/ConfigTable.qml", {
                "configFilePath": path,
                "connection": { "addr": 1, "port": "ttyQ0", "baudrate": 19200, "parity": 0, "protocol": "RS485" } })
            tryVerify(function() { return !host.stackView.busy && host.page === page && page.tableModel.count > 30 }, 10000)
            return page
        }

        // A save held back by a value refused in a row the user has scrolled away from:
        // after the message the editor has the focus where he sees it, and the key he types
        // next goes into it.
        // Far away, the list lets the row go and the row holds what it refused; near, the
        // row stays built, out of sight above or below.
        function test_refusedComesIntoSight_data() {
            return [{ tag: "fraction, far", name: "p0", editor: "decimalEditor", text: "2.555", away: "far" },
                    { tag: "whole number, far", name: "p1", editor: "spinEditor", text: "1e9", away: "far" },
                    { tag: "fraction, just below", name: "p12", editor: "decimalEditor", text: "2.555", away: "below" },
                    { tag: "whole number, just above", name: "p15", editor: "spinEditor", text: "1e9", away: "above" }]
        }

        function test_refusedComesIntoSight(data) {
            var page = open({ lang: "ru", w: 798, h: 566 })
            var view = page.listView
            var first = editor(page, data.name)
            var index = rowIndex(page, data.name)
            Reasons.refuse(test, first, data.text)
            // The list learns its full height as it lays the rows out on the way.
            tryVerify(function() {
                var built = view.itemAtIndex(index)
                if (data.away === "far") {
                    view.contentY = view.originY + view.contentHeight - view.height
                    view.forceLayout()
                    return view.itemAtIndex(index) === null
                }
                if (!built)
                    return false
                var at = built.mapToItem(view.contentItem, 0, 0)
                view.contentY = data.away === "below" ? at.y - view.height + 4 : at.y + built.height - 4
                view.forceLayout()
                var seen = first.mapToItem(view, 0, 0)
                return view.itemAtIndex(index) === built
                        && (data.away === "below" ? seen.y > view.height - 8 : seen.y + first.height < view.headerItem.height + 8)
            }, 5000, "scrolled away")
            mouseClick(page.saveDeviceButton)
            tryVerify(function() { return Entries.shown !== null && Entries.shown.opened })
            verify(Entries.shown.text.indexOf("<b>" + data.name + "</b>: «" + data.text + "»") >= 0, Entries.shown.text)
            mouseClick(Entries.shown.standardButton(Dialog.Ok))
            tryVerify(function() { return Entries.shown === null })
            var again = null
            tryVerify(function() {
                var row = view.itemAtIndex(rowIndex(page, data.name))
                again = row ? findChild(row, data.editor) : null
                return again !== null && again.activeFocus
            })
            verify(again.refused)
            var at = again.mapToItem(view, 0, 0)
            verify(at.y >= view.headerItem.height - 0.5 && at.y + again.height + again.reasonLine.room <= view.height + 0.5,
                   "the editor and its reason show whole, at " + at.y)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_7)
            compare(Reasons.input(again).text, data.text + "7")
            compare(RECORDER.writes().length, 0)
        }

        // Where `item` fails to show whole in the list, beside its header; empty when it shows.
        function outOfSight(view, item) {
            var at = item.mapToItem(view, 0, 0)
            if (at.y < view.headerItem.height - 0.5 || at.y + item.height > view.height + 0.5
                    || at.x < -0.5 || at.x + item.width > view.width + 0.5)
                return (item.entryName || item.objectName) + " at " + Math.round(at.x) + "," + Math.round(at.y)
            return ""
        }

        // Whether `holds` comes true within a while, asked again as the window moves on;
        // the caller reads what it found.
        function soon(holds) {
            for (var deadline = Date.now() + 5000; !holds(); wait(20)) {
                if (Date.now() > deadline)
                    return false
            }
            return true
        }

        // The editor that has the focus: a spin box has it in its text.
        function focused() {
            var item = host.window.activeFocusItem
            while (item && item.objectName !== "decimalEditor" && item.objectName !== "spinEditor")
                item = item.parent
            return item
        }

        // Tab down the whole table and Shift+Tab back up: each editor that takes the focus
        // shows whole beside the header, and a key typed lands in it.
        function test_tabThrough() {
            var page = open({ lang: "ru", w: 798, h: 566 })
            var view = page.listView
            var first = editor(page, "p0")
            mouseClick(first)
            tryVerify(function() { return first.activeFocus })
            var names = []
            var fault = ""
            for (var i = 1; i < 30; ++i) {
                keyClick(Qt.Key_Tab)
                var seen = function() {
                    var item = focused()
                    fault = item ? outOfSight(view, item) : "no editor has the focus: " + host.window.activeFocusItem
                    return fault === ""
                }
                verify(soon(seen), "Tab " + i + ": " + fault)
                names.push(focused().entryName)
            }
            compare(names[names.length - 1], "p29", names.join(" "))
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_7)
            compare(Reasons.input(focused()).text, "17", "typed into p29")
            for (i = 28; i >= 0; --i) {
                keyClick(Qt.Key_Backtab)
                var sought = function() {
                    var item = focused()
                    fault = item ? outOfSight(view, item) : "no editor has the focus: " + host.window.activeFocusItem
                    return fault === ""
                }
                verify(soon(sought), "Shift+Tab to p" + i + ": " + fault)
            }
            compare(focused().entryName, "p0")
            // Above the first row and past the last the focus leaves the table, wherever
            // the list has put the rows it built again.
            keyClick(Qt.Key_Backtab)
            tryVerify(function() { return !Reasons.within(host.window.activeFocusItem, view) },
                      5000, "Shift+Tab above p0 leaves the table")
            view.positionViewAtEnd()
            var last = editor(page, "p29")
            mouseClick(last)
            tryVerify(function() { return Reasons.input(last).activeFocus })
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return !Reasons.within(host.window.activeFocusItem, view) },
                      5000, "Tab past p29 leaves the table")
        }

        // The focus coming back to a refused value selects it, in either editor, so that a
        // correction typed at once takes its place ("999" did become "9991").
        function test_refusedTextSelected_data() {
            return [{ tag: "fraction, a click", name: "p2", text: "2.555", how: "click" },
                    { tag: "fraction, Shift+Tab", name: "p2", text: "2.555", how: "backtab" },
                    { tag: "whole number, a click", name: "p3", text: "999", how: "click" },
                    { tag: "whole number, Shift+Tab", name: "p3", text: "999", how: "backtab" }]
        }

        function test_refusedTextSelected(data) {
            var page = open({ lang: "ru", w: 798, h: 566 })
            var field = editor(page, data.name)
            Reasons.refuse(test, field, data.text)
            var text = Reasons.input(field)
            verify(!text.activeFocus)
            if (data.how === "click")
                mouseClick(field, field.width / 4, field.height / 2)
            else
                keyClick(Qt.Key_Backtab)
            tryVerify(function() { return text.activeFocus })
            tryCompare(text, "selectedText", data.text)
            keyClick(Qt.Key_1)
            compare(text.text, "1")
        }

        function test_reasons(data) {
            var page = open(data)
            var window = host.view
            // A fraction and a whole number, one above the other, then the row under them.
            var first = editor(page, "p0")
            Reasons.refuse(test, first, "2.555")
            Reasons.expectClear(test, window, "a fraction refused")
            var second = editor(page, "p1")
            Reasons.refuse(test, second, "1e9")
            Reasons.expectClear(test, window, "a whole number refused under it")
            Reasons.typeInto(test, editor(page, "p2"))
            Reasons.expectClear(test, window, "typing in the row below")
            Reasons.underHeader(test, page.listView, first, window)
        }
    }
}
