import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/logic.js" as JSL_CFG
import "../common"

// The wizard walked as a user walks it, against the simulated controller: one read on
// entry, one write at the end.
DeviceHost {
    id: host

    readonly property string folder: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/"
    // The controller's configuration before each test: register 1, then 2000 to 2025.
    readonly property var block: [
        3,      // 2000 Schema
        0,      // 2001 Type: no section count
        150,    // 2002 PWM, above its field's range
        41,     // 2003 Time1
        91,     // 2004 Time2
        29,     // 2005 temp1
        71,     // 2006 temp2
        13,     // 2007 temp3
        77,     // 2008 Time3: no field shows it
        3,      // 2009 Hyster
        5,      // 2010 Param1
        88,     // 2011 Param2: no field shows it
        2,      // 2012 Speed
        2,      // 2013 Param3: matches no row of its list
        31,     // 2014 MinSpeed
        91,     // 2015 MaxSpeed
        11,     // 2016 temp4
        7,      // 2017 temp_out
        9,      // 2018 temp6
        0, 0,   // 2019 di 0.0
        0x4220, 0,  // 2021 dp 40.0
        0x40C0, 0,  // 2023 Tqut 6.0
        66      // 2025 Time4: no field shows it
    ]

    SignalSpy {
        id: timerSpy
        signalName: "triggered"
    }

    TestCase {
        id: test
        name: "HvacWizard"
        when: windowShown

        // A network controller: the project page's parameters with its connection.
        function openerParameters() {
            return {
                "connection": { "protocol": "TCP", "devIP": SIM.address, "addr": 1, "devName": "ПЛК" },
                "parameters": { "uid": "", "swGuid": "ca734696f9b846c8a78ff37a5f91ae62" }
            }
        }

        function initTestCase() {
            verify(SIM.start(), "simulated controller on " + SIM.address)
        }

        function init() {
            verify(SIM.clear())
            verify(SIM.setCoils(1, [1]))
            verify(SIM.setHolding(2000, host.block))
            host.start()
            JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        }

        function topPage() {
            return host.stackView.currentItem
        }

        function topUrl() {
            var page = topPage()
            return page && page.currentUrl !== undefined ? String(page.currentUrl) : ""
        }

        function waitForPage(file) {
            tryCompare(test, "pageOnTop", file, 10000)
            tryCompare(host.stackView, "busy", false)
        }

        // The file name of the page on top, for tryCompare.
        property string pageOnTop: {
            var page = host.stackView.currentItem
            if (!page || page.currentUrl === undefined)
                return ""
            return String(page.currentUrl).replace(host.folder, "")
        }

        function enter() {
            host.openEntry(host.folder + "ConfigWizardStart.qml", openerParameters())
            waitForPage("ConfigWizardStart.qml")
            tryCompare(topPage(), "forwardVisible", true, 10000)
        }

        function radio(page, text) {
            var found = null
            function walk(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child instanceof RadioButton && child.text === text)
                        found = child
                    walk(child)
                }
            }
            walk(page)
            return found
        }

        function pick(text) {
            var button = radio(topPage(), text)
            verify(button, text)
            verify(button.visible, text)
            mouseClick(button)
        }

        function choose(box, index) {
            box.currentIndex = index
            box.activated(index)
        }

        // Register values of every write request, by address.
        function written() {
            var map = {}
            var count = {}
            for (var w of SIM.writes()) {
                for (var i = 0; i < w.values.length; ++i) {
                    map[w.address + i] = w.values[i]
                    count[w.address + i] = (count[w.address + i] || 0) + 1
                }
            }
            return { "values": map, "count": count }
        }

        function test_startPage() {
            enter()
            var start = topPage()
            // The opener's forwardUrl does not replace the wizard's own next page.
            compare(start.forwardUrl, host.folder + "ConfigWizardAddHeater.qml")
            compare(start.wizard.step, "start")
            compare(DATA.vars["Time3"].value, 77)
            compare(DATA.vars["dp"].value, 40)
            compare(DATA.getTransport("modbus").devIP, SIM.address)
            // The opener's parameters reach the transport, not only the connection.
            compare(DATA.getTransport("modbus").uid, "")
            compare(host.spmng.aborts, 1)
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            compare(topPage().wizard.step, "heaters")
            compare(topPage().wizard.heaters.selected, 0)
        }

        function test_walk_data() {
            return [
                { tag: "electric, two sections, no cooler", heater: 0, limit: 0, cooler: 0, schema: 1, speedTo: 3, speedRange: false },
                { tag: "electric, two sections, freon", heater: 0, limit: 0, cooler: 1, schema: 3, speedTo: 3, speedRange: false },
                { tag: "electric, three sections, no cooler", heater: 0, limit: 1, cooler: 0, schema: 2, speedTo: 3, speedRange: true },
                { tag: "electric, three sections, freon", heater: 0, limit: 1, cooler: 1, schema: 3, speedTo: 3, speedRange: true },
                { tag: "electric, five sections", heater: 0, limit: 2, cooler: -1, schema: 2, speedTo: 7, speedRange: true },
                { tag: "water, no cooler", heater: 1, limit: -1, cooler: 0, schema: 4, speedTo: 7, speedRange: true },
                { tag: "water, freon", heater: 1, limit: -1, cooler: 1, schema: 5, speedTo: 7, speedRange: true },
                { tag: "water, liquid", heater: 1, limit: -1, cooler: 2, schema: 6, speedTo: 7, speedRange: true },
                // The script guard's limit as a PC many times slower than this one sees it: the
                // wizard is the program's own script, which the guard never stops.
                { tag: "water, liquid, on a slow PC", heater: 1, limit: -1, cooler: 2, schema: 6, speedTo: 7,
                  speedRange: true, guardLimit: 2 }
            ]
        }

        function cleanup() {
            GUARD.limit = -1
        }

        function test_walk(data) {
            var heaters = ["Электричеcкий", "Жидкостный"]
            var coolers = ["Отсутствует", "Фреоновый", "Жидкостный"]
            var stops = GUARD.stops()
            if (data.guardLimit)
                GUARD.limit = data.guardLimit
            enter()
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            pick(heaters[data.heater])
            host.forward()
            waitForPage("ConfigWizardAddHeaterDetails.qml")
            var details = topPage()
            // Type 0 matches no section count: the first one is stored, for either heater.
            compare(DATA.vars["Type"].value, 1)
            compare(details.sectionLimit.currentIndex, 1)
            if (data.limit >= 0 && data.limit !== 1)
                choose(details.sectionLimit, data.limit)
            host.forward()
            if (data.cooler >= 0) {
                waitForPage("ConfigWizardAddCooler.qml")
                // After the electric heater there is no liquid cooler.
                compare(radio(topPage(), "Жидкостный").visible, data.heater === 1)
                pick(coolers[data.cooler])
                host.forward()
                if (data.cooler > 0) {
                    waitForPage("ConfigWizardAddCoolerDetails.qml")
                    host.forward()
                }
            }
            waitForPage("ConfigWizardAddFanDetails.qml")
            var fan = topPage()
            compare(findChild(fan, "speed").to, data.speedTo)
            compare(findChild(fan, "minSpeed").visible, data.speedRange)
            compare(findChild(fan, "maxSpeed").visible, data.speedRange)
            host.forward()
            waitForPage("ConfigWizardAddDetails.qml")
            compare(findChild(topPage(), "di").input.text, "5.0")
            compare(DATA.vars["di"].value, 5)
            // A typed whole number keeps the field's one decimal.
            var di = findChild(topPage(), "di").input
            di.forceActiveFocus()
            di.selectAll()
            keyClick(Qt.Key_5)
            compare(di.text, "5")
            keyClick(Qt.Key_Return)
            compare(DATA.vars["di"].value, 5)
            compare(di.text, "5.0")
            host.forward()
            waitForPage("ConfigWizardFinal.qml")
            var finalPage = topPage()
            compare(finalPage.schemaIndex, data.schema - 1)
            compare(findChild(finalPage, "schemaName").text, JSL_CFG.schemes[data.schema - 1].name)
            verify(SIM.clear())
            host.forward()
            // After the write the wizard pops down to the program's first page.
            tryCompare(host.stackView, "depth", 1, 10000)

            var w = written()
            compare(w.count[1], 1)
            for (var r = 2000; r <= 2025; ++r)
                compare(w.count[r], 1, "register " + r)
            compare(w.values[2000], data.schema)
            compare(w.values[2001], 1)
            compare(w.values[2002], 150)
            compare(w.values[2008], 77)
            compare(w.values[2011], 88)
            compare(w.values[2013], 2)
            compare(w.values[2025], 66)
            compare([w.values[2019], w.values[2020]], [0x40A0, 0])
            compare([w.values[2021], w.values[2022]], [0x4220, 0])
            compare(w.values[1], 1)
            compare(GUARD.stops(), stops)
        }

        // Back on the error page within the second after a failed read: the start page
        // stays, without Forward, until a new entry reads again.
        function test_failedRead() {
            verify(SIM.fault({ "kind": "exception", "code": 4, "count": 20 }))
            host.openEntry(host.folder + "ConfigWizardStart.qml", openerParameters())
            tryVerify(function() { return topPage() && topPage().msgDetail !== undefined }, 10000)
            compare(topPage().msgDetail, "Не удалось выполнить чтение из устройства")
            // Back acts once the error page stands.
            tryVerify(function() { return !host.stackView.busy })
            host.back()
            waitForPage("ConfigWizardStart.qml")
            var start = topPage()
            var depth = host.stackView.depth
            compare(start.forwardVisible, false)
            timerSpy.target = start.waitTimer
            timerSpy.wait(3000)
            compare(host.stackView.depth, depth)
            compare(topPage(), start)
            compare(start.forwardVisible, false)
        }

        // A network controller logs in with the uid of the opener's parameters.
        function test_openerParametersReachTransport() {
            var params = openerParameters()
            params.parameters.uid = "0123456789abcdef0123456789abcdef"
            host.openEntry(host.folder + "ConfigWizardStart.qml", params)
            compare(DATA.getTransport("modbus").uid, "0123456789abcdef0123456789abcdef")
            compare(DATA.getTransport("modbus").devIP, SIM.address)
        }

        // The wizard's hooks leave with its pages; nothing of an earlier set stays.
        function test_hooks() {
            JSL.isModifiedFile = function() { return true }
            JSL.calcDeviceHash = function() { throw new Error("a stale hook ran") }
            enter()
            compare(JSL.isModifiedFile, null)
            verify(JSL.waitTimer !== null)
            host.back()
            compare(host.stackNames(), ["Home", "ConfigDevSearch", "LoadProject"])
            tryVerify(function() { return JSL.waitTimer === null && JSL.updateData === null })
        }

        function test_sectionLimitResetsType() {
            verify(SIM.setHolding(2001, [3]))
            enter()
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            host.forward()
            waitForPage("ConfigWizardAddHeaterDetails.qml")
            var details = topPage()
            compare(details.sectionType.currentIndex, 2)
            compare(DATA.vars["Type"].value, 3)
            choose(details.sectionLimit, 2)
            compare(details.sectionType.count, 5)
            compare(details.sectionType.currentIndex, 0)
            compare(DATA.vars["Type"].value, 1)
            compare(details.wizard.coolers.choosed, 0)
            compare(details.forwardUrl, host.folder + "ConfigWizardAddFanDetails.qml")
        }

        // Every arrival on the heater page selects the electric heater again.
        function test_backResetsSelection() {
            enter()
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            pick("Жидкостный")
            host.forward()
            waitForPage("ConfigWizardAddHeaterDetails.qml")
            compare(topPage().wizard.heaters.selected, 1)
            host.back()
            waitForPage("ConfigWizardAddHeater.qml")
            compare(topPage().wizard.heaters.selected, 0)
            compare(topPage().wizard.heaters.choosed, -1)
            verify(radio(topPage(), "Электричеcкий").checked)
            host.back()
            waitForPage("ConfigWizardStart.qml")
            compare(topPage().wizard.heaters.selected, -1)
            compare(topPage().wizard.step, "start")
        }
    }
}
