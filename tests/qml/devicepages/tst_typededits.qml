import QtQuick
import QtTest
import "../common"
import "qrc:/Devices/Selka/logic.js" as JSL_Selka
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo
import "qrc:/Components/entries.js" as Entries

// Device pages in the main window: what the user typed survives a visit to the settings
// and a file dialog he cancels.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "TypedEdits"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost {} }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function findChild(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function cell(page, index, name) {
            page.listView.positionViewAtIndex(index, ListView.Beginning)
            return findChild(page.listView.itemAtIndex(index), name)
        }

        // Types `text` into `field` as a user does; Enter only when `enter`.
        function typeInto(field, text, enter) {
            mouseClick(field)
            tryVerify(function() { return field.activeFocus })
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            if (enter)
                keyClick(Qt.Key_Return)
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            // Inputs 1.1 and 1.2 of both modules measure voltage; Selka's defaults.
            RECORDER.setRegisters(0x0010, [1, 1])
            RECORDER.setRegisters(0x0020, [1, 0, 1, 1, 0, 1, 1, 1])
            JSL_Selka.io.deviceHash = undefined
            JSL_Selka.io.fileHash = undefined
            JSL_Selvo.io.deviceHash = undefined
            JSL_Selvo.io.fileHash = undefined
            JSL_Selmo.io.deviceHash = undefined
            JSL_Selmo.io.fileHash = undefined
            TOOLS.fileAnswer = ""
            host = createTemporaryObject(hostComponent, root)
        }

        // An entry page whose first read has ended.
        function openSet(url, hwType, page) {
            host.openEntry(url, { "parameters": { "hwType": hwType } })
            tryVerify(function() { return RECORDER.requestCount > 0 && !RECORDER.pending() })
            waitStack(base([page]))
            return host.page
        }

        function forwardTo(names) {
            verify(host.forward())
            waitStack(names)
            return host.page
        }

        // The editing pages: `reach` returns the page with the user's edits typed in, the
        // last one still in its field; `check` finds them on the page and, once applied, in
        // DATA.
        readonly property var editors: [
            { tag: "Selvo detail, Uin1.2 limits",
              reach: function() {
                  openSet("qrc:/Devices/Selvo/SelvoXConfig.qml", 4096, "SelvoXConfig")
                  var detail = forwardTo(base(["SelvoXConfig", "SelvoXConfigDetail"]))
                  typeInto(cell(detail, 1, "fieldX0"), "2.5", true)
                  typeInto(cell(detail, 1, "fieldX1"), "7.5", false)
                  return detail
              },
              check: function(detail) {
                  compare(cell(detail, 1, "fieldX0").text, "2.5")
                  compare(cell(detail, 1, "fieldX1").text, "7.5")
                  compare(DATA.variable("X0_1_2").value, 2.5)
                  compare(DATA.variable("X1_1_2").value, 7.5)
              } },
            { tag: "Selmo detail, input 2 limits",
              reach: function() {
                  openSet("qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
                  var detail = forwardTo(base(["SelmoConfig", "SelmoConfigDetail"]))
                  typeInto(cell(detail, 1, "fieldX0"), "2.5", true)
                  typeInto(cell(detail, 1, "fieldX1"), "7.5", false)
                  return detail
              },
              check: function(detail) {
                  compare(cell(detail, 1, "fieldX0").text, "2.5")
                  compare(cell(detail, 1, "fieldX1").text, "7.5")
                  compare(DATA.variable("X0_2").value, 2.5)
                  compare(DATA.variable("X1_2").value, 7.5)
              } },
            { tag: "Selka, default outputs",
              reach: function() {
                  var config = openSet("qrc:/Devices/Selka/SelkaConfig.qml", 4129, "SelkaConfig")
                  mouseClick(cell(config, 1, "default1"))
                  mouseClick(cell(config, 2, "default2"))
                  return config
              },
              check: function(config) {
                  verify(cell(config, 1, "default1").checked)
                  verify(!cell(config, 2, "default2").checked)
                  compare(DATA.variable("Default_2").value, 1)
                  compare(DATA.variable("Default_3").value, 0)
              } }
        ]

        function editorRows() {
            return editors.map(function(e, i) { return { "tag": e.tag, "editor": i } })
        }

        function test_settingsKeepsTypedEdits_data() {
            return editorRows()
        }

        function test_settingsKeepsTypedEdits(data) {
            var editor = editors[data.editor]
            var page = editor.reach()
            var names = host.stackNames()
            mouseClick(host.control("settingsButton"))
            waitStack(names.concat(["Settings"]))
            verify(host.back())
            waitStack(names)
            compare(host.page, page)
            editor.check(page)
        }

        // A save or a write while an entry is refused, on the Selmo pages (Selvo's have a
        // test of their own): held back with the field named, nothing written, the entry
        // kept as typed.
        function test_refusedEntryHoldsSaves_data() {
            return [{ tag: "Selmo detail, file", page: "detail", act: "file", field: "fieldX1", row: 1,
                      name: "Uin_2 — Входной интервал, Макс", text: "11" },
                    { tag: "Selmo detail, Forward", page: "detail", act: "forward", field: "filterLimits", row: 0,
                      name: "Uin_1 — Фильтр", text: "1.5" },
                    { tag: "Selmo test, filters", page: "test", act: "file", field: "inputFilter", row: 2,
                      name: "Uin_3 — Фильтр", text: "x" }]
        }

        function test_refusedEntryHoldsSaves(data) {
            openSet("qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
            var page = forwardTo(base(["SelmoConfig", "SelmoConfigDetail"]))
            if (data.page === "test")
                page = forwardTo(base(["SelmoConfig", "SelmoConfigDetail", "SelmoTest"]))
            var names = host.stackNames()
            var field = cell(page, data.row, data.field)
            typeInto(field, data.text, true)
            verify(field.refused)
            TOOLS.fileAnswer = TOOLS.tempPath("refused.vcfg")
            TOOLS.writeFile(TOOLS.fileAnswer, "before")
            RECORDER.clear()
            var dialogs = TOOLS.dialogs
            if (data.act === "file")
                mouseClick(page.saveButton)
            else
                verify(host.forward())
            var told = Entries.shown
            verify(told !== null, "held back")
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>" + data.name + "</b>: «" + data.text + "»") >= 0, told.text)
            waitStack(names)
            compare(TOOLS.dialogs, dialogs)
            compare(RECORDER.writes().length, 0)
            compare(TOOLS.readFile(TOOLS.fileAnswer), "before")
            told.close()
            tryVerify(function () { return Entries.shown === null })
            compare(field.text, data.text)
            verify(field.refused)
        }

        // "Прочитать из файла" whose dialog the user cancels leaves what he typed.
        function test_cancelledFileReadKeepsTypedEdits_data() {
            return editorRows()
        }

        function test_cancelledFileReadKeepsTypedEdits(data) {
            var editor = editors[data.editor]
            var page = editor.reach()
            var names = host.stackNames()
            TOOLS.fileAnswer = ""
            var dialogs = TOOLS.dialogs
            mouseClick(page.loadButton)
            compare(TOOLS.dialogs, dialogs + 1)
            waitStack(names)
            editor.check(page)
        }
    }
}
