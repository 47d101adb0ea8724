import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/logic.js" as JSL_CFG
import "../common"
import "qrc:/Components/entries.js" as Entries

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
            LINKTIMING.setNetworkTimeout(0)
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
            // Shown limited to 99 with the electric heater; unseen with the water heater, kept.
            compare(w.values[2002], data.heater === 0 ? 99 : 150)
            compare(w.values[2008], 77)
            compare(w.values[2011], 88)
            compare(w.values[2013], 2)
            compare(w.values[2025], 66)
            compare([w.values[2019], w.values[2020]], [0x40A0, 0])
            compare([w.values[2021], w.values[2022]], [0x4220, 0])
            compare(w.values[1], 1)
            compare(GUARD.stops(), stops)
        }

        // Walks the electric heater with three sections, the freon cooler, the fan and the
        // details to the final page: every integer field of that schema is shown.
        function walkToFinal() {
            enter()
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            host.forward()
            waitForPage("ConfigWizardAddHeaterDetails.qml")
            host.forward()
            waitForPage("ConfigWizardAddCooler.qml")
            pick("Фреоновый")
            host.forward()
            waitForPage("ConfigWizardAddCoolerDetails.qml")
            host.forward()
            waitForPage("ConfigWizardAddFanDetails.qml")
            host.forward()
            waitForPage("ConfigWizardAddDetails.qml")
            host.forward()
            waitForPage("ConfigWizardFinal.qml")
        }

        // Forward carries the wizard's values on to its final write: an entry a field
        // refuses holds it, named, on each page with typed fields.
        function test_refusedEntryHoldsForward_data() {
            return [{ tag: "heater details", page: "ConfigWizardAddHeaterDetails.qml", text: "1000" },
                     { tag: "cooler details", page: "ConfigWizardAddCoolerDetails.qml", text: "-5" },
                     { tag: "fan details", page: "ConfigWizardAddFanDetails.qml", text: "x" },
                     { tag: "unit details", page: "ConfigWizardAddDetails.qml", text: "1,5e3" }]
        }

        function test_refusedEntryHoldsForward(data) {
            var pages = ["ConfigWizardAddHeater.qml", "ConfigWizardAddHeaterDetails.qml", "ConfigWizardAddCooler.qml",
                         "ConfigWizardAddCoolerDetails.qml", "ConfigWizardAddFanDetails.qml", "ConfigWizardAddDetails.qml"]
            enter()
            for (var i = 0; i < pages.length; ++i) {
                host.forward()
                waitForPage(pages[i])
                if (pages[i] === "ConfigWizardAddCooler.qml")
                    pick("Фреоновый")
                if (pages[i] === data.page)
                    break
            }
            var page = topPage()
            // The first number entry shown on the page.
            var entry = null
            var walk = function (item) {
                for (var k = 0; entry === null && k < item.children.length; ++k) {
                    var child = item.children[k]
                    if (child.visible && child.refused !== undefined && child.entryName !== undefined)
                        entry = child
                    else if (child.visible)
                        walk(child)
                }
            }
            walk(page)
            verify(entry !== null)
            var input = entry.contentItem.selectAll !== undefined && entry.selectAll === undefined ? entry.contentItem : entry
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var t of data.text)
                keyClick(t)
            keyClick(Qt.Key_Return)
            verify(entry.refused)
            host.forward()
            var told = Entries.shown
            verify(told !== null, "held back")
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>" + entry.entryName + "</b>: «" + data.text + "»") >= 0, told.text)
            wait(50)
            compare(topPage(), page)
            told.close()
            tryVerify(function () { return Entries.shown === null })
        }

        function fieldOf(page, variable) {
            var found = null
            function walk(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child.variable === variable && child.spinBox !== undefined)
                        found = child
                    walk(child)
                }
            }
            walk(page)
            return found
        }

        // A controller holding values outside the fields' ranges: each field shows its value
        // limited to the range, says what the controller held, and the write carries what
        // was shown, not the controller's value. A field the walk never shows keeps it.
        function test_writesWhatIsShown() {
            var held = {
                2002: [150, 99],    // PWM 0..99
                2003: [0, 1],       // Time1 1..99
                2005: [5, 5],       // temp1 17..99: the water heater's, never shown
                2009: [20, 10],     // Hyster 1..10
                2012: [6, 3],       // Speed: three at most for this electric heater
                2014: [0, 1],       // MinSpeed 1..99
                2015: [120, 99],    // MaxSpeed 1..99
                2016: [0, 1],       // temp4 1..18
                2017: [30, 18],     // temp_out 0..18
                2018: [50, 40]      // temp6 0..40
            }
            for (var r in held)
                verify(SIM.setHolding(Number(r), [held[r][0]]))
            enter()
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
            host.forward()
            waitForPage("ConfigWizardAddHeaterDetails.qml")
            var pwm = fieldOf(topPage(), "PWM")
            compare(pwm.spinBox.value, 99)
            verify(pwm.limited)
            compare(findChild(pwm, "limitNote").text, "В контроллере было 150, вне пределов от 0 до 99: будет записано 99.")
            verify(findChild(pwm, "limitNote").visible)
            // A field the user sets says nothing more of the controller's value.
            var time1 = fieldOf(topPage(), "Time1")
            verify(time1.limited)
            time1.spinBox.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(time1.spinBox.value, 2)
            verify(!time1.limited)
            verify(!findChild(time1, "limitNote").visible)
            verify(fieldOf(topPage(), "temp_out").limited)
            // The water heater's fields are built but not shown: they keep the controller's.
            verify(!fieldOf(topPage(), "temp1").visible)
            compare(DATA.vars["temp1"].value, 5)
            host.forward()
            waitForPage("ConfigWizardAddCooler.qml")
            pick("Фреоновый")
            host.forward()
            waitForPage("ConfigWizardAddCoolerDetails.qml")
            host.forward()
            waitForPage("ConfigWizardAddFanDetails.qml")
            compare(fieldOf(topPage(), "Speed").spinBox.value, 3)
            host.forward()
            waitForPage("ConfigWizardAddDetails.qml")
            host.forward()
            waitForPage("ConfigWizardFinal.qml")
            verify(SIM.clear())
            host.forward()
            tryCompare(host.stackView, "depth", 1, 10000)

            var w = written()
            held[2003] = [0, 2]
            for (r in held)
                compare(w.values[r], held[r][1], "register " + r)
            compare(SIM.holding(2002, 1), [99])
        }

        // A save refused or left unanswered on the way stops there: nothing after that
        // request is sent, and the error page says which coils and registers the controller
        // took, which it did not, and which it may have taken. One walk serves every case:
        // Back returns to the final page, whose Forward writes everything again.
        function test_partialWrite() {
            var unconfirmed = "Не подтверждены (могли быть приняты): "
            var cases = [
                { tag: "refused at the coil", kind: "exception", prefix: "050001", sent: [1],
                  detail: "Не записаны: катушка 1, регистры 2000–2025." },
                { tag: "refused at 2000", kind: "exception", prefix: "1007d0", sent: [1, 2000],
                  detail: "Записаны: катушка 1.\nНе записаны: регистры 2000–2025." },
                { tag: "refused at 2016", kind: "exception", prefix: "1007e0", sent: [1, 2000, 2016],
                  detail: "Записаны: катушка 1, регистры 2000–2015.\nНе записаны: регистры 2016–2025." },
                { tag: "unanswered at the coil", kind: "silence", prefix: "050001", sent: [1, 1],
                  detail: unconfirmed + "катушка 1.\nНе записаны: регистры 2000–2025." },
                { tag: "unanswered at 2000", kind: "silence", prefix: "1007d0", sent: [1, 2000, 2000],
                  detail: "Записаны: катушка 1.\n" + unconfirmed + "регистры 2000–2015.\nНе записаны: регистры 2016–2025." },
                { tag: "unanswered at 2016", kind: "silence", prefix: "1007e0", sent: [1, 2000, 2016, 2016],
                  detail: "Записаны: катушка 1, регистры 2000–2015.\n" + unconfirmed + "регистры 2016–2025." }
            ]
            // An unanswered request is given up after 300 ms, and once more.
            LINKTIMING.setNetworkTimeout(300)
            walkToFinal()
            for (var i = 0; i < cases.length; ++i) {
                var c = cases[i]
                verify(SIM.clear())
                verify(SIM.fault({ "kind": c.kind, "code": 4, "prefix": c.prefix, "count": 2 }))
                host.forward()
                tryVerify(function() { return topPage() && topPage().msgDetail !== undefined }, 10000, c.tag)
                compare(topPage().msgDetail, "Не удалось записать настройки в контроллер.\n" + c.detail
                        + "\nЗапишите настройки ещё раз или прочитайте их из контроллера.", c.tag)
                compare(SIM.writes().map(function(w) { return w.address }), c.sent, c.tag)
                tryVerify(function() { return !host.stackView.busy })
                host.back()
                waitForPage("ConfigWizardFinal.qml")
            }
            verify(SIM.clear())
            host.forward()
            tryCompare(host.stackView, "depth", 1, 10000)
            compare(SIM.writes().map(function(w) { return w.address }), [1, 2000, 2016])
        }

        // No answer to the first read: the start page says so, offers to read again, and a
        // read that then succeeds lets the wizard go on with the controller's values.
        function test_readAgain() {
            verify(SIM.fault({ "kind": "silence", "count": 50 }))
            host.openEntry(host.folder + "ConfigWizardStart.qml", openerParameters())
            var start = null
            tryVerify(function() {
                start = topPage()
                return start && start.currentUrl === host.folder + "ConfigWizardStart.qml"
                        && start.readFailed && !host.stackView.busy
            }, 20000)
            compare(host.stackView.depth, 4)
            verify(findChild(start, "readFailure").visible)
            verify(!host.canForward())
            verify(host.canBack())
            verify(SIM.clear())
            mouseClick(findChild(start, "readAgainButton"))
            tryCompare(start, "readDone", true, 10000)
            waitForPage("ConfigWizardStart.qml")
            verify(!start.readFailed)
            verify(!findChild(start, "readFailure").visible)
            tryVerify(function() { return host.canForward() })
            compare(DATA.vars["Time3"].value, 77)
            host.forward()
            waitForPage("ConfigWizardAddHeater.qml")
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
            verify(findChild(start, "readFailure").visible)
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
