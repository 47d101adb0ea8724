import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/Devices/Selvo/logic.js" as JSL_Selvo
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo
import "qrc:/Devices/Selka/logic.js" as JSL_Selka

// The I/O modules as scripts/run-simulated.sh starts them for a newcomer, holding what a
// module holds (tests/fixtures/modules), read over the wire: every page names an input's
// type as the module holds it, the test pages show the module's values, and an output the
// test page switches stays switched, as on a module.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "SimulatedModules"
        when: windowShown

        property var host

        Component { id: wireHost; DeviceHost {} }

        function cleanup() {
            LINK.stop()
            LINK.useRecorder()
            DATA.clear()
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
            page.listView.positionViewAtIndex(index, ListView.Contain)
            var found = findChild(page.listView.itemAtIndex(index), name)
            verify(found, name + " of row " + index)
            return found
        }

        function reach(name) {
            tryVerify(function() { return host.stackNames()[host.stackNames().length - 1] === name
                                          && !host.stackView.busy }, 30000, JSON.stringify(host.stackNames()))
        }

        function forward(name) {
            verify(host.forward())
            reach(name)
            return host.page
        }

        // The module of `model` on the wire, its configuration page read from it; in a
        // window of `size` ({ width, height }) when given.
        function open(model, url, hwType, name, size) {
            verify(LINK.start())
            // The page reads the module as it opens: one retry, as in the program.
            LINK.useModbus(150, 1)
            verify(LINK.play("modules/" + model + ".json"))
            host = createTemporaryObject(wireHost, root, size || {})
            host.openEntry(url, {
                "parameters": { "hwType": hwType },
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
            reach(name)
            return host.page
        }

        // What the configuration page's type box of an input offers as chosen.
        function chosenCode(box) {
            verify(box.currentIndex >= 0, "a type is chosen")
            return box.model.get(box.currentIndex).value
        }

        function test_selvo() {
            JSL_Selvo.io.deviceHash = undefined
            var config = open("selvo", "qrc:/Devices/Selvo/SelvoXConfig.qml", 4096, "SelvoXConfig")
            var codes = LINK.holding(0x0010, 16)
            var subtypes = LINK.holding(0x0020, 16)
            for (var k = 0; k < 16; ++k)
                compare(chosenCode(config.typeBoxes[k]), codes[k], "configuration page, input " + k)
            // Shown as read: nothing to write back.
            verify(!JSL_Selvo.isModifiedDevice())

            var detail = forward("SelvoXConfigDetail")
            for (k = 0; k < 16; ++k) {
                if (codes[k] === 3)
                    compare(cell(detail, k, "subType").currentIndex, subtypes[k], "detail page, input " + k)
                else
                    compare(cell(detail, k, "typeName").text, JSL_Selvo.detailTypeNames[codes[k]], "detail page, input " + k)
            }

            var testPage = forward("SelvoXTest")
            for (k = 0; k < 16; ++k) {
                var name = JSL_Selvo.testTypeNames[codes[k]]
                verify(name !== "", "test page names the type of input " + k)
                compare(cell(testPage, k, "input").text, testPage.tableModel.get(k).Pubname + " (" + name + ")")
            }
            // Voltage 1.1, the counter 1.4, the thermistor 2.1 and the broken sensor 2.7.
            tryCompare(cell(testPage, 0, "measured"), "text", "2.5", 10000)
            tryCompare(cell(testPage, 0, "scaled"), "text", "25", 10000)
            tryCompare(cell(testPage, 3, "measured"), "text", "1532", 10000)
            tryCompare(cell(testPage, 8, "measured"), "text", "23.5", 10000)
            tryCompare(cell(testPage, 14, "status"), "text", "обрыв датчика", 10000)
        }

        function test_selmo() {
            JSL_Selmo.io.deviceHash = undefined
            var config = open("selmo", "qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
            var codes = LINK.holding(0x0010, 8)
            var subtypes = LINK.holding(0x0020, 8)
            for (var n = 1; n <= 8; ++n)
                compare(chosenCode(config["comboBox_" + n]), codes[n - 1], "configuration page, input " + n)
            verify(config.default1.checked && config.default2.checked && !config.default3.checked)
            verify(!JSL_Selmo.isModifiedDevice())

            var detail = forward("SelmoConfigDetail")
            for (var k = 0; k < 8; ++k) {
                if (codes[k] === 3)
                    compare(cell(detail, k, "subType").currentIndex, subtypes[k], "detail page, input " + k)
                else
                    compare(cell(detail, k, "typeName").text, detail.typeNames[codes[k]], "detail page, input " + k)
            }

            var testPage = forward("SelmoTest")
            for (k = 0; k < 8; ++k) {
                var name = testPage.typeNames[codes[k]]
                verify(name !== "", "test page names the type of input " + k)
                compare(cell(testPage, k, "input").text, testPage.tableModel.get(k).Pubname + " (" + name + ")")
            }
            tryCompare(cell(testPage, 0, "measured"), "text", "2.5", 10000)
            tryCompare(cell(testPage, 0, "scaled"), "text", "25", 10000)
            tryCompare(cell(testPage, 2, "measured"), "text", "21.5", 10000)
            tryCompare(cell(testPage, 4, "measured"), "text", "1532", 10000)

            // The outputs stand in their default states; one switched on stays on.
            var outputs = forward("SelmoTestOut")
            tryVerify(function() { return outputs.out1.checked && outputs.out2.checked }, 10000)
            verify(!outputs.out3.checked)
            mouseClick(outputs.out3)
            tryVerify(function() { return LINK.holding(0x0001, 1)[0] === 7 }, 10000)
            tryVerify(function() { return (DATA.variable("OutState").value & 4) !== 0 }, 10000)
            verify(outputs.out3.checked)
            verify(!outputs.linkStatus.visible)
        }

        // At the program's default size the input test's table scrolls sideways, as the
        // parameter page does, to the status of each input: the broken sensor of input 2.7
        // can be seen.
        function test_selvoStatusAtDefaultSize() {
            JSL_Selvo.io.deviceHash = undefined
            open("selvo", "qrc:/Devices/Selvo/SelvoXConfig.qml", 4096, "SelvoXConfig", { "width": 798, "height": 566 })
            host.window.width = 798
            host.window.height = 566
            forward("SelvoXConfigDetail")
            var testPage = forward("SelvoXTest")
            var view = testPage.listView
            var status = cell(testPage, 14, "status")
            tryCompare(status, "text", "обрыв датчика", 10000)
            verify(view.contentWidth > view.width, "the table is wider than the view")
            verify(findChild(testPage, "horizontalBar").visible)
            view.contentX = view.contentWidth - view.width
            view.forceLayout()
            // The status and its heading show whole, the heading over the column.
            var at = status.mapToItem(view, 0, 0)
            verify(at.x >= 0 && at.x + status.contentWidth <= view.width, "status at " + at.x)
            var heading = null
            var walk = function(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    if (item.children[i].text === "Статус")
                        heading = item.children[i]
                    walk(item.children[i])
                }
            }
            walk(view.headerItem)
            verify(heading !== null)
            var top = heading.mapToItem(view, 0, 0)
            verify(top.x >= 0 && top.x + heading.contentWidth <= view.width, "heading at " + top.x)
            fuzzyCompare(top.x, at.x, 1)
        }

        // An analog output typed and taken with Return is written once: leaving the field
        // afterwards writes nothing more.
        function test_selmoAnalogOutputWrittenOnce() {
            JSL_Selmo.io.deviceHash = undefined
            open("selmo", "qrc:/Devices/Selmo/SelmoConfig.qml", 4145, "SelmoConfig")
            forward("SelmoConfigDetail")
            forward("SelmoTest")
            var outputs = forward("SelmoTestOut")
            var writesOf = function(register) {
                return LINK.requests().filter(function(adu) { return adu.substr(2, 6) === "10" + register }).length
            }
            var type = function(field, text) {
                mouseClick(field)
                tryVerify(function() { return field.activeFocus })
                field.selectAll()
                keyClick(Qt.Key_Delete)
                for (var i = 0; i < text.length; ++i)
                    keyClick(text.charAt(i))
            }
            type(outputs.aout1, "3.5")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return writesOf("0140") === 1 }, 10000)
            // Leaving it for the other field; that one's own write comes after anything the
            // first field would have written on leaving.
            type(outputs.aout2, "2")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return writesOf("0142") === 1 }, 10000)
            mouseClick(outputs.out1)
            tryVerify(function() { return LINK.requests().filter(function(adu) { return adu.substr(2, 6) === "06012c" }).length === 1 }, 10000)
            compare(writesOf("0140"), 1)
            compare(writesOf("0142"), 1)
            compare(LINK.holding(0x0140, 2), [0x4060, 0])
        }

        function test_selka() {
            JSL_Selka.io.deviceHash = undefined
            var config = open("selka", "qrc:/Devices/Selka/SelkaConfig.qml", 4129, "SelkaConfig")
            var defaults = LINK.holding(0x0020, 8)
            for (var i = 0; i < 8; ++i)
                compare(cell(config, i, "default" + i).checked, defaults[i] === 1, "default state of output " + (i + 1))
            verify(!JSL_Selka.isModifiedDevice())

            var testPage = forward("SelkaTest")
            tryVerify(function() { return cell(testPage, 0, "out0").checked }, 10000)
            for (i = 0; i < 8; ++i)
                compare(cell(testPage, i, "out" + i).checked, defaults[i] === 1, "output " + (i + 1))
            mouseClick(cell(testPage, 5, "out5"))
            tryVerify(function() { return LINK.holding(0x0000, 1)[0] === 0x2F }, 10000)
            tryVerify(function() { return (DATA.variable("OutState").value & 0x20) !== 0 }, 10000)
            verify(cell(testPage, 5, "out5").checked)
            verify(!testPage.linkStatus.visible)
        }
    }
}
