import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "../dui"

// The renderer with the device object and the real Modbus transport, on a pty to the
// simulated device answering at server address 7 only.
Item {
    id: root
    width: 1024
    // Tall enough that every element of a screen is on it, for the clicks.
    height: 1600

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "DuiLink"
        host: app
        when: windowShown

        readonly property int unit: 7

        function initTestCase() {
            verify(SIM.start(["--unit", String(unit)]))
        }

        function cleanupTestCase() {
            SIM.stop()
        }

        function init() {
            verify(SIM.clear())
            // a0, b1, c2, d3 (a float over 13 and 14), e4 (14, its low word) and f5 of elements.json
            verify(SIM.setHolding(10, [215, 0x1f, 3, 0, 0x0A, 31]))
        }

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            DATA.clear()
        }

        // As the host opens a device's description: the address first, then the
        // description, then the line of the transport it made.
        function openLinked(preloads) {
            app.showPreloads = preloads === true
            DATA.clear()
            DEVICE.address = unit
            verify(DeviceDriver.load("elements.json"))
            const modbus = DATA.getTransport("modbus")
            verify(modbus)
            modbus.port = SIM.ptyPath
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml",
                           { device: DEVICE, group: GROUP, hmiScreenId: null }, StackView.Immediate)
            tryVerify(function() { return app.stack.currentItem !== null && app.stack.currentItem.isDuiPage === true })
            tryCompare(app.stack, "busy", false)
            // A window at rest draws no frame of its own: ask for one, the page may be drawn already.
            app.stack.currentItem.Window.window.update()
            waitForRendering(app.stack.currentItem)
            return app.stack.currentItem
        }

        function readAll(screen) {
            verify(DATA.syncFrom("modbus"))
            tryCompare(element(screen, "Код"), "displayValue", "1f", 10000)
            tryVerify(function() { return DATA.variable("e4").valid && DATA.variable("f5").valid }, 10000)
        }

        function sentTo(requests) {
            return requests.map(function(hex) { return parseInt(hex.substr(0, 2), 16) })
        }

        function test_valuesShow() {
            const screen = openLinked()
            readAll(screen)
            compare(element(screen, "Температура").displayValue, "21.5")
            compare(element(screen, "Режим").displayValue, "Авто")
            compare(element(screen, "Дни").displayValue, "Пн-Пт")
            verify(findChild(element(screen, "Насос"), "switch").checked)
            verify(!findChild(element(screen, "Горелка"), "switch").checked)
            // Every variable's source carries the device's address: nothing went elsewhere.
            const units = sentTo(SIM.requests())
            verify(units.length > 0)
            compare(units.filter(function(u) { return u !== unit }), [])
        }

        function test_fieldEdit_data() {
            return [
                { tag: "hex", caption: "Код", text: "14", register: 11, written: 0x14 },
                { tag: "decimal", caption: "Температура", text: "22.5", register: 10, written: 225 }
            ]
        }

        function test_fieldEdit(data) {
            const screen = openLinked()
            readAll(screen)
            click(element(screen, data.caption))
            tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
            tryCompare(app.stack, "busy", false)
            findChild(app.stack.currentItem, "newValueField").text = data.text
            click(findChild(app.stack.currentItem, "newValueAccept"))
            tryCompare(app.stack, "depth", 1)
            tryVerify(function() { return SIM.holding(data.register, 1)[0] === data.written }, 10000,
                      "register " + data.register + " holds " + SIM.holding(data.register, 1)[0])
        }

        // A screen whose task reads its live value as a live value does, left for another
        // screen and shown again five times: the device is asked no more often than the
        // value's period says.
        function test_liveScreenShownAgainPollsNoMore() {
            app.showPreloads = false
            DATA.clear()
            DEVICE.address = unit
            verify(DeviceDriver.load("livetask.json"))
            DATA.getTransport("modbus").port = SIM.ptyPath
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: null },
                           StackView.Immediate)
            const reads = function() {
                return SIM.requests().filter(function(hex) { return hex.indexOf("0703000a0001") === 0 }).length
            }
            const perSecond = function() {
                const before = reads()
                wait(1000)
                return reads() - before
            }
            let polled = 0
            for (let visit = 0; visit < 5; ++visit) {
                const sent = reads()
                app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: "live" },
                               StackView.Immediate)
                tryCompare(app.stack, "depth", 2)
                tryVerify(function() { return reads() > sent + 1 }, 10000)
                tryCompare(element(app.stack.currentItem, "Температура"), "displayValue", "215", 10000)
                if (visit === 0)
                    polled = perSecond()
                app.stack.pop(StackView.Immediate)
                tryCompare(app.stack, "depth", 1)
                wait(100)
            }
            const later = perSecond()
            verify(polled >= 3, "polled " + polled)
            verify(later <= polled * 1.3 + 1, polled + " reads a second, then " + later)
        }

        // A value the device refuses: the screen says so, and the field shows what the
        // device still holds.
        function test_refusedFieldEdit() {
            const screen = openLinked()
            readAll(screen)
            verify(SIM.fault({ "kind": "exception", "code": 3, "function": 6 }))
            click(element(screen, "Код"))
            tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
            tryCompare(app.stack, "busy", false)
            findChild(app.stack.currentItem, "newValueField").text = "14"
            click(findChild(app.stack.currentItem, "newValueAccept"))
            tryCompare(app.stack, "depth", 1)
            tryCompare(app.toast, "text", "Значение «Код» не записано в устройство: Modbus Exception Response.3", 10000)
            verify(app.toast.visible)
            compare(SIM.holding(11, 1), [0x1f])
            tryCompare(element(screen, "Код"), "displayValue", "1f", 10000)
            tryCompare(DATA.variable("b1"), "value", 0x1f, 10000)
            // Shown at once as last read, and read back by the polling.
            tryCompare(DATA.variable("b1"), "valid", true, 10000)
            compare(DATA.variable("b1").value, 0x1f)
        }

        function test_checkFlipsOneBit_data() {
            return [
                { tag: "bit 3", caption: "Насос", written: 0x02 },
                { tag: "bit 0", caption: "Горелка", written: 0x0B }
            ]
        }

        function test_checkFlipsOneBit(data) {
            const screen = openLinked()
            readAll(screen)
            const toggle = findChild(element(screen, data.caption), "switch")
            tryCompare(toggle, "enabled", true)
            mouseClick(toggle, toggle.width - 20, toggle.height / 2)
            tryVerify(function() { return SIM.holding(14, 1)[0] === data.written }, 10000,
                      "register 14 holds " + SIM.holding(14, 1)[0])
            // Its neighbours keep what they held.
            compare(SIM.holding(15, 1), [31])
        }

        function test_overlayGoesWhenValuesArrive() {
            const screen = openLinked(true)
            const overlay = findChild(screen, "deviceStateOverlay")
            verify(overlay.visible)
            verify(DATA.syncFrom("modbus"))
            tryCompare(overlay, "visible", false, 10000)
            compare(DEVICE.hmiScreenWaitingValues, [])
            compare(element(screen, "Температура").displayValue, "21.5")
        }
    }
}
