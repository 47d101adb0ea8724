import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "../common"
import "qrc:/Components/entries.js" as Entries

// The schema selection page against the simulated controller.
DeviceHost {
    id: host

    readonly property string config: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/Config.qml"

    TestCase {
        id: test
        name: "HvacConfig"
        when: windowShown

        function initTestCase() {
            verify(SIM.start(), "simulated controller on " + SIM.address)
        }

        function init() {
            verify(SIM.clear())
            var block = []
            for (var r = 2000; r <= 2025; ++r)
                block.push(r - 1990)
            block[0] = 4                                // Schema
            block[2] = 150                              // PWM, above its row's limit
            block[19] = 0x41C8; block[20] = 0           // di 25.0
            verify(SIM.setCoils(1, [0]))
            verify(SIM.setHolding(2000, block))
            host.start()
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        function enter() {
            host.openEntry(host.config, { "connection": { "protocol": "TCP", "devIP": SIM.address, "addr": 1 },
                                          "parameters": { "uid": "" } })
            tryVerify(function() {
                var top = host.stackView.currentItem
                return top && top.currentUrl === host.config && top.forwardVisible
            }, 10000)
            tryCompare(host.stackView, "busy", false)
            return host.stackView.currentItem
        }

        // As the user picks a schema in the list box.
        function choose(config, index) {
            config.comboBoxSchema.currentIndex = index
            config.comboBoxSchema.activated(index)
        }

        function editor(config, row) {
            var item = config.listView.itemAtIndex(row)
            return item ? findChild(item, "editor") : null
        }

        function test_controllersSchemaChosen() {
            var config = enter()
            compare(config.comboBoxSchema.currentIndex, 3)
            compare(config.listModel.count, 13)
            compare(config.listModel.get(0).variable, "di")
            compare(config.listModel.get(0).val, 25)
            compare(config.listModel.get(5).val, 14)          // Time2 from register 2004
            compare(String(config.picture.source), "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/schema4.png")
        }

        // Schema 0 matches nothing: the first schema stays current, the table empty, and
        // the write names schema 1.
        function test_unknownSchema() {
            verify(SIM.setHolding(2000, [0]))
            var config = enter()
            compare(config.comboBoxSchema.currentIndex, 0)
            compare(config.listModel.count, 0)
            compare(String(config.picture.source), "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/schema1.png")
            verify(SIM.clear())
            host.forward()
            tryVerify(function() { return SIM.writes().length > 0 }, 10000)
            tryCompare(host.stackView, "currentItem", config, 10000)
            var values = {}
            for (var w of SIM.writes())
                for (var i = 0; i < w.values.length; ++i)
                    values[w.address + i] = w.values[i]
            compare(values[2000], 1)
            compare(values[2011], 21)
        }

        // After a failed read the timer takes the error page away, and Forward stays
        // hidden: the description's initial values must not be written.
        function test_failedRead() {
            verify(SIM.fault({ "kind": "exception", "code": 4, "count": 20 }))
            host.openEntry(host.config, { "connection": { "protocol": "TCP", "devIP": SIM.address, "addr": 1 },
                                          "parameters": { "uid": "" } })
            tryVerify(function() { return host.page && host.page.msgDetail !== undefined }, 10000)
            tryVerify(function() { return host.page && host.page.currentUrl === host.config }, 5000)
            compare(host.page.forwardVisible, false)
            compare(host.page.listModel.count, 0)
            compare(host.forward(), false)
        }

        function test_defaults() {
            var config = enter()
            choose(config, 1)
            compare(config.listModel.get(1).val, 25)
            compare(config.listModel.get(8).val, 150)
            mouseClick(config.defaultButton)
            compare(config.comboBoxSchema.currentIndex, 1)
            compare(DATA.vars["Schema"].value, 2)
            compare(DATA.vars["PWM"].value, 10)
            compare(DATA.vars["Speed"].value, 3)
            compare(config.listModel.get(0).val, 1)
            compare(config.listModel.get(8).val, 10)
        }

        // Back keeps the page's values in DATA and sends nothing; picking a schema
        // rebuilds the rows from DATA, dropping edits not yet stored.
        function test_backStoresWithoutWriting() {
            var config = enter()
            config.listModel.setProperty(5, "val", 33)          // Time2
            choose(config, 3)
            compare(config.listModel.get(5).val, 14)
            config.listModel.setProperty(5, "val", 35)
            verify(SIM.clear())
            verify(host.back())
            compare(DATA.vars["Time2"].value, 35)
            compare(DATA.vars["Schema"].value, 4)
            compare(host.stackNames(), ["Home", "ConfigDevSearch", "LoadProject"])
            compare(SIM.writes().length, 0)
        }

        // Forward writes the list: an entry its field refuses holds it, named, until mended.
        function test_refusedEntryHoldsWrite() {
            var config = enter()
            choose(config, 2)
            config.listView.positionViewAtIndex(1, ListView.Center)
            var e = null
            tryVerify(function() { e = editor(config, 1); return e !== null })
            e.forceActiveFocus()
            e.selectAll()
            keyClick(Qt.Key_Delete)
            for (var t of "200")
                keyClick(t)
            keyClick(Qt.Key_Return)
            verify(e.refused)
            verify(SIM.clear())
            verify(host.forward())
            var told = Entries.shown
            verify(told !== null, "held back")
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>" + config.listModel.get(1).name + "</b>: «200» — Допустимо от 5 до 99") >= 0,
                   told.text)
            wait(50)
            compare(SIM.writes().length, 0)
            compare(host.stackView.currentItem, config)
            told.close()
            tryVerify(function () { return Entries.shown === null })
            e.selectAll()
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_0)
            verify(host.forward())
            tryVerify(function() { return SIM.writes().length > 0 }, 10000)
            verify(Entries.shown === null)
        }

        // A typed value shows in the row's format once editing ends, and reaches the row.
        function test_decimalEditKeepsFormat_data() {
            return [
                { tag: "whole number", typed: "7", shows: "7.0", val: 7 },
                { tag: "one decimal", typed: "12.5", shows: "12.5", val: 12.5 }
            ]
        }

        function test_decimalEditKeepsFormat(data) {
            var config = enter()
            choose(config, 2)
            config.listView.positionViewAtIndex(1, ListView.Center)
            var e = null
            tryVerify(function() { e = editor(config, 1); return e !== null })
            e.forceActiveFocus()
            e.selectAll()
            for (var i = 0; i < data.typed.length; ++i)
                keyClick(data.typed.charAt(i))
            keyClick(Qt.Key_Return)
            compare(config.listModel.get(1).val, data.val)
            compare(e.text, data.shows)
        }

        function test_editors_data() {
            return [
                { tag: "Type", schema: 2, row: 0, kind: "ComboBoxEx", shows: "ШИМ. Одна секция" },
                { tag: "di", schema: 2, row: 1, kind: "NumberField", shows: "25.0" },
                { tag: "PWM shown within its limits", schema: 2, row: 9, kind: "SpinBox", shows: 99 },
                { tag: "rotation", schema: 2, row: 15, kind: "CheckBox", shows: false }
            ]
        }

        function test_editors(data) {
            var config = enter()
            choose(config, data.schema)
            config.listView.positionViewAtIndex(data.row, ListView.Center)
            var e = null
            tryVerify(function() { e = editor(config, data.row); return e !== null })
            verify(String(e).indexOf(data.kind) === 0 || e.toString().indexOf(data.kind) >= 0, String(e))
            if (data.kind === "ComboBoxEx") {
                compare(e.count, 3)
                compare(e.currentText, data.shows)
            } else if (data.kind === "NumberField") {
                compare(e.text, data.shows)
            } else if (data.kind === "SpinBox") {
                compare(e.value, data.shows)
                compare(config.listModel.get(data.row).val, 150)
            } else {
                compare(e.checked, data.shows)
                mouseClick(e)
                compare(config.listModel.get(data.row).val, 1)
            }
        }
    }
}
