import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "../common/reasons.js" as Reasons
import "qrc:/Components/entries.js" as Entries
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

// A refused entry's reason on every device page that takes typed numbers: it lies over no
// other field, label, reason or column header, in either language, at the program's default
// size and on a full HD screen, also while the user types in the row below; it hides while
// its field is scrolled out of sight.
Item {
    id: root
    width: 798
    height: 566

    TestCase {
        id: test
        name: "RefusalReasons"
        when: windowShown

        property var host
        property string lang: "ru"

        Component { id: hostComponent; DeviceHost { width: root.width; height: root.height } }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      10000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy && !RECORDER.pending() })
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

        function cell(view, index, name) {
            view.positionViewAtIndex(index, ListView.Contain)
            var found = findChild(view.itemAtIndex(index), name)
            verify(found, name + " of row " + index)
            return found
        }

        // `text` may be [Russian, English]: "1,500" is 1.5 in Russian.
        function refuse(view, field, text) {
            if (Array.isArray(text))
                text = text[lang === "en" ? 1 : 0]
            Reasons.reveal(test, view, field)
            Reasons.refuse(test, field, text)
        }

        function noOverlaps(what) {
            Reasons.expectClear(test, host.view, what)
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

        readonly property var pages: [
            { tag: "Selvo parameters", list: true,
              reach: function() {
                  RECORDER.setRegisters(0x0010, [1, 1, 1, 2, 1, 2, 7, 1, 3, 4, 5, 6, 3, 4, 3, 4])
                  open("qrc:/Devices/Selvo/SelvoXConfig.qml", 4096, "SelvoXConfig")
                  return forward(["SelvoXConfig", "SelvoXConfigDetail"])
              },
              // Side by side, then the row under them, then the filter at the far right.
              fields: [[0, "fieldX0", ["1 500", "1,500"]], [0, "fieldX1", "107"], [0, "fieldY0", "1a"], [1, "fieldX0", "x"],
                       [1, "filter", "2000"], [2, "fieldX1", "-1"]],
              next: [3, "fieldX0"] },
            { tag: "Selvo test", list: true,
              reach: function() {
                  RECORDER.setRegisters(0x0010, [1, 1, 1, 2, 1, 2, 7, 1, 3, 4, 5, 6, 3, 4, 3, 4])
                  open("qrc:/Devices/Selvo/SelvoXConfig.qml", 4096, "SelvoXConfig")
                  forward(["SelvoXConfig", "SelvoXConfigDetail"])
                  return forward(["SelvoXConfig", "SelvoXConfigDetail", "SelvoXTest"])
              },
              fields: [[0, "filter", "2000"], [1, "filter", "1,5"]],
              next: [2, "filter"] },
            { tag: "Selmo parameters", list: true,
              reach: function() {
                  RECORDER.setRegisters(0x0010, [1, 1, 2, 1, 1, 1, 1, 1])
                  open("qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
                  return forward(["SelmoConfig", "SelmoConfigDetail"])
              },
              fields: [[0, "fieldX0", ["1 500", "1,500"]], [0, "fieldX1", "107"], [1, "fieldY1", "abc"], [1, "filterLimits", "2000"]],
              next: [2, "fieldX0"] },
            { tag: "Selmo input test", list: true,
              reach: function() {
                  RECORDER.setRegisters(0x0010, [1, 1, 2, 1, 1, 1, 1, 1])
                  open("qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
                  forward(["SelmoConfig", "SelmoConfigDetail"])
                  return forward(["SelmoConfig", "SelmoConfigDetail", "SelmoTest"])
              },
              fields: [[0, "inputFilter", "2000"], [1, "inputFilter", "1,5"]],
              next: [2, "inputFilter"] },
            { tag: "Selmo output test",
              reach: function() {
                  RECORDER.setRegisters(0x0010, [1, 1, 2, 1, 1, 1, 1, 1])
                  open("qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
                  forward(["SelmoConfig", "SelmoConfigDetail"])
                  forward(["SelmoConfig", "SelmoConfigDetail", "SelmoTest"])
                  return forward(["SelmoConfig", "SelmoConfigDetail", "SelmoTest", "SelmoTestOut"])
              },
              fields: [["aout1", "3.456"], ["aout2", "12"]] },
            { tag: "Gavro",
              reach: function() {
                  RECORDER.setRegisters(0x2000, [20, 150, 240, 3600, 1000, 2000, 3000, 230, 231, 232])
                  return open("qrc:/Devices/Gavro/GavroConfig.qml", 769, "GavroConfig")
              },
              fields: [["minVolt", "5"], ["minADC", "1.5"], ["maxVolt", "abc"], ["maxADC", "5000"]] },
            { tag: "Lumo3",
              reach: function() {
                  open("qrc:/Devices/Lumo3/CalibrationStart.qml", 259, "CalibrationStart")
                  return forward(["CalibrationStart", "Lumo3Config"])
              },
              rows: [[0, "12"], [1, "9.999"]] },
            { tag: "Lumo5",
              reach: function() {
                  open("qrc:/Devices/Lumo5/CalibrationStart.qml", 261, "CalibrationStart")
                  return forward(["CalibrationStart", "Lumo5Config"])
              },
              rows: [[0, "12"], [1, "9.999"], [2, "x"]] },
            { tag: "Bremo",
              reach: function() {
                  open("qrc:/Devices/Bremo-1b1/CalibrationStart.qml", 433, "CalibrationStart")
                  return forward(["CalibrationStart", "BremoConfig"])
              },
              rows: [[0, "30"], [1, "9.999"]] },
            { tag: "TestCal",
              reach: function() {
                  open("qrc:/Devices/TestCal/CalibrationStart.qml", 65534, "CalibrationStart")
                  return forward(["CalibrationStart", "TestCalConfig"])
              },
              rows: [[0, "12"], [1, "9.999"], [2, "x"], [3, "1,5"]] },
            { tag: "Pirra",
              reach: function() {
                  open("qrc:/Devices/Pirra/CalibrationStart.qml", 512, "CalibrationStart")
                  return forward(["CalibrationStart", "PirraConfig"])
              },
              fields: [["field1", "9.999"], ["field2", "12"]] }
        ]

        // The part of `item` the user sees in `view`: beside the header, within its sides.
        function wholeInSight(view, item) {
            var at = item.mapToItem(view, 0, 0)
            var top = view.headerItem ? view.headerItem.height : 0
            return at.y >= top - 0.5 && at.y + item.height <= view.height + 0.5
                    && at.x >= -0.5 && at.x + item.width <= view.width + 0.5
        }

        // A save held back by an entry refused in a row the user has scrolled away from:
        // after the message, the field has the focus where he sees it, and the key he types
        // next goes into it ("1 500" became "1 5007" out of sight).
        function test_refusedComesIntoSight_data() {
            return [{ tag: "Selvo parameters", page: 0, row: 0, field: "fieldX0", text: "15" },
                    { tag: "Selvo parameters, far right", page: 0, row: 1, field: "filter", text: "2000" },
                    { tag: "Selvo test", page: 1, row: 0, field: "filter", text: "2000" },
                    { tag: "Selmo parameters", page: 2, row: 0, field: "fieldX0", text: "15" }]
        }

        function test_refusedComesIntoSight(data) {
            root.width = 798
            root.height = 566
            host = createTemporaryObject(hostComponent, root)
            var page = pages[data.page].reach()
            var view = page.listView
            var field = cell(view, data.row, data.field)
            refuse(view, field, data.text)
            // Away from it: the last row, at the other side. The window may still be taking
            // its new size on a crowded machine, so scroll again until the field is away.
            tryVerify(function() {
                view.contentY = view.originY + view.contentHeight - view.height
                view.contentX = field.mapToItem(view.contentItem, 0, 0).x > view.width / 2
                        ? 0 : view.contentWidth - view.width
                view.forceLayout()
                return !wholeInSight(view, field)
            }, 10000, "scrolled away")
            mouseClick(page.saveButton)
            tryVerify(function() { return Entries.shown !== null && Entries.shown.opened })
            mouseClick(Entries.shown.standardButton(Dialog.Ok))
            tryVerify(function() { return Entries.shown === null })
            tryVerify(function() { return field.activeFocus })
            verify(wholeInSight(view, field), "the field shows whole")
            verify(wholeInSight(view, field.reasonLine), "its reason shows whole")
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_7)
            compare(field.text, data.text + "7")
        }

        function test_reasons_data() {
            var rows = []
            var sizes = [{ name: "800", w: 798, h: 566 }, { name: "1920", w: 1918, h: 1046 }]
            for (var p = 0; p < pages.length; ++p) {
                for (var s = 0; s < sizes.length; ++s) {
                    for (var l = 0; l < 2; ++l) {
                        var lang = l === 0 ? "ru" : "en"
                        rows.push({ tag: pages[p].tag + ", " + lang + ", " + sizes[s].name, page: p,
                                    lang: lang, w: sizes[s].w, h: sizes[s].h })
                    }
                }
            }
            return rows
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

        function cleanup() {
            TOOLS.setLanguage("ru")
        }

        function test_reasons(data) {
            TOOLS.setLanguage(data.lang)
            lang = data.lang
            root.width = data.w
            root.height = data.h
            host = createTemporaryObject(hostComponent, root)
            host.window.width = data.w
            host.window.height = data.h
            var walk = pages[data.page]
            var page = walk.reach()
            var view = walk.list ? page.listView : null
            var refused = []
            var f
            if (walk.fields && walk.list) {
                for (f = 0; f < walk.fields.length; ++f) {
                    var field = cell(view, walk.fields[f][0], walk.fields[f][1])
                    refuse(view, field, walk.fields[f][2])
                    refused.push(field)
                    noOverlaps("after " + walk.fields[f][1] + " of row " + walk.fields[f][0])
                }
            } else if (walk.fields) {
                for (f = 0; f < walk.fields.length; ++f) {
                    var named = findChild(page, walk.fields[f][0]) || page[walk.fields[f][0]]
                    verify(named, walk.fields[f][0])
                    refuse(null, named, walk.fields[f][1])
                    refused.push(named)
                    noOverlaps("after " + walk.fields[f][0])
                }
            } else {
                for (f = 0; f < walk.rows.length; ++f) {
                    var rowField = page.rows[walk.rows[f][0]].field
                    refuse(null, rowField, walk.rows[f][1])
                    refused.push(rowField)
                    noOverlaps("after row " + walk.rows[f][0])
                }
            }
            for (f = 0; f < refused.length; ++f)
                verify(refused[f].refused && refused[f].reasonLine.standing, "every reason stands")
            if (walk.next) {
                // Typing in the row under the refused ones.
                var next = cell(view, walk.next[0], walk.next[1])
                Reasons.reveal(test, view, next)
                Reasons.typeInto(test, next)
                noOverlaps("typing in row " + walk.next[0])
                Reasons.underHeader(test, view, refused[0], host.view)
            }
        }
    }
}
