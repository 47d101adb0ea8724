import QtQuick
import QtQuick.Controls
import QtTest

// The controller settings pages on the stand-in base page: each edits the document in place.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: hostComponent
        Item {
            id: window
            property alias stack: stackView
            anchors.fill: parent
            StackView {
                id: stackView
                anchors.fill: parent
            }
        }
    }

    TestCase {
        name: "SettingsPages"
        when: windowShown

        property var host
        property var page
        property var doc

        function document() {
            return {
                "device": {
                    "port": { "addr": 12, "speed": 0, "parity": 2, "timeout": 100 },
                    "port1": { "speed": 5, "parity": 1 },
                    "keyboard": { "sens0": 20, "sens1": 50, "sens2": 80, "sens3": 80, "sens4": 80, "other": 7 }
                },
                "network": { "eth_ipv4": { "gettingType": 1, "ip": "192.168.1.20", "netmask": "255.255.255.0",
                                           "gateway": "192.168.1.1", "dns": "8.8.8.8" } }
            }
        }

        function open(url) {
            host = createTemporaryObject(hostComponent, root)
            doc = document()
            page = host.stack.push(url, { "settings": doc })
            verify(page !== null, url)
            tryCompare(host.stack, "busy", false)
            tryVerify(function() { return findChild(page, "settingsLoader").status === Loader.Ready })
            return page
        }

        // The n-th control of that name, in page order.
        function controls(name) {
            var found = []
            var walk = function(item) {
                if (!item)
                    return
                if (item.objectName === name)
                    found.push(item)
                var kids = item.children
                for (var i = 0; i < kids.length; i++)
                    walk(kids[i])
            }
            walk(findChild(page, "settingsLoader").item)
            return found
        }

        function control(name) {
            var c = controls(name)
            verify(c.length > 0, name)
            return c[0]
        }

        function test_pagesShowTheirBlocks_data() {
            return [
                { tag: "Pelna", url: "qrc:/Devices/Pelna/configuration.qml", addr: 1, timeout: 1, speed: 1, sens: 1, ip: 0 },
                { tag: "Pelna-08", url: "qrc:/Devices/Pelna/configuration08.qml", addr: 1, timeout: 1, speed: 1, sens: 0, ip: 0 },
                { tag: "Koral", url: "qrc:/Devices/Koral/configuration.qml", addr: 1, timeout: 1, speed: 1, sens: 0, ip: 0 },
                { tag: "Korin", url: "qrc:/Devices/Korin/configuration.qml", addr: 1, timeout: 0, speed: 2, sens: 0, ip: 1 },
                { tag: "Dravo", url: "qrc:/Devices/Dravo/configuration_eth.qml", addr: 1, timeout: 1, speed: 1, sens: 0, ip: 1 }
            ]
        }

        function test_pagesShowTheirBlocks(data) {
            open(data.url)
            var visibleCount = function(name) {
                return controls(name).filter(function(c) { return c.visible }).length
            }
            compare(visibleCount("addr"), data.addr)
            compare(visibleCount("timeout"), data.timeout)
            compare(visibleCount("speed"), data.speed)
            compare(controls("sensAll").length, data.sens)
            compare(controls("gettingType").length, data.ip)
            // The base page got the block once, and the document is the opener's own.
            verify(page.settinsComponentSource !== null)
            verify(page.settings === doc)
        }

        function test_speedCodes_data() {
            return [{ tag: "0 shows 9600", code: 0, shown: "9600", pick: 2, stored: 3 },
                    { tag: "1 is 2400", code: 1, shown: "2400", pick: 8, stored: 9 },
                    { tag: "9 is 460800", code: 9, shown: "460800", pick: 0, stored: 1 }]
        }

        function test_speedCodes(data) {
            open("qrc:/Devices/Koral/configuration.qml")
            // The page was built from the document: rebuild it with this code.
            doc.device.port.speed = data.code
            page = host.stack.replace("qrc:/Devices/Koral/configuration.qml", { "settings": doc })
            tryCompare(host.stack, "busy", false)
            tryVerify(function() { return findChild(page, "settingsLoader").status === Loader.Ready })
            var speed = control("speed")
            compare(speed.currentText, data.shown)
            speed.currentIndex = data.pick
            speed.activated(data.pick)
            compare(doc.device.port.speed, data.stored)
            var parity = control("parity")
            compare(parity.currentIndex, 2)
            parity.currentIndex = 4
            parity.activated(4)
            compare(doc.device.port.parity, 4)
        }

        function test_spinBounds_data() {
            return [{ tag: "addr up", name: "addr", member: "addr", start: 247, key: Qt.Key_Up, expected: 247 },
                    { tag: "addr down", name: "addr", member: "addr", start: 1, key: Qt.Key_Down, expected: 1 },
                    { tag: "addr typed 300", name: "addr", member: "addr", start: 12, typed: "300", expected: 12,
                      refused: "Допустимо от 1 до 247" },
                    { tag: "addr typed 0", name: "addr", member: "addr", start: 12, typed: "0", expected: 12,
                      refused: "Допустимо от 1 до 247" },
                    { tag: "addr typed 1e9", name: "addr", member: "addr", start: 12, typed: "1E9", expected: 12,
                      refused: "Допустимо от 1 до 247" },
                    { tag: "addr typed 200", name: "addr", member: "addr", start: 12, typed: "200", expected: 200 },
                    { tag: "timeout up", name: "timeout", member: "timeout", start: 4095, key: Qt.Key_Up, expected: 4095 },
                    { tag: "timeout down", name: "timeout", member: "timeout", start: 10, key: Qt.Key_Down, expected: 10 },
                    { tag: "timeout typed 5000", name: "timeout", member: "timeout", start: 100, typed: "5000", expected: 100,
                      refused: "Допустимо от 10 до 4095" },
                    { tag: "timeout typed 4095", name: "timeout", member: "timeout", start: 100, typed: "4095", expected: 4095 }]
        }

        function test_spinBounds(data) {
            open("qrc:/Devices/Koral/configuration.qml")
            var spin = control(data.name)
            spin.value = data.start
            spin.forceActiveFocus()
            if (data.typed !== undefined) {
                spin.contentItem.selectAll()
                for (var i = 0; i < data.typed.length; i++)
                    keyClick(data.typed.charCodeAt(i))
                keyClick(Qt.Key_Return)
            } else {
                keyClick(data.key)
            }
            compare(spin.value, data.expected)
            verify(spin.value >= spin.from && spin.value <= spin.to)
            // What the box cannot take is refused with its reason, never moved into range.
            compare(spin.refused, data.refused !== undefined)
            if (data.refused !== undefined)
                compare(spin.reason, data.refused)
            if (data.expected !== data.start)
                compare(doc.device.port[data.member], data.expected)
        }

        function test_commonSlider_data() {
            return [{ tag: "80 to 100", to: 100, expected: [40, 70, 100, 100, 100] },
                    { tag: "80 to 10", to: 10, expected: [0, 0, 10, 10, 10] },
                    { tag: "80 to 80.7", to: 80.7, expected: [20, 50, 80, 80, 80] }]
        }

        function test_commonSlider(data) {
            open("qrc:/Devices/Pelna/configuration.qml")
            var common = control("sensAll")
            compare(common.value, 80)
            common.value = data.to
            common.moved()
            var kb = doc.device.keyboard
            compare([kb.sens0, kb.sens1, kb.sens2, kb.sens3, kb.sens4], data.expected)
            // The common slider shows the largest key again; other keys are left alone.
            compare(common.value, Math.max.apply(Math, data.expected))
            compare(kb.other, 7)
        }

        function test_keySliderStoresWholePart() {
            open("qrc:/Devices/Pelna/configuration.qml")
            control("sens0").value = 33.7
            compare(doc.device.keyboard.sens0, 33)
            control("sens2").value = 95
            compare(doc.device.keyboard.sens2, 95)
            compare(control("sensAll").value, 95)
        }

        function test_dhcpHidesAndKeeps() {
            open("qrc:/Devices/Dravo/configuration_eth.qml")
            var method = control("gettingType")
            var fields = control("addressFields")
            var flick = page.scrollViewContent
            compare(method.currentIndex, 1)
            verify(fields.visible)
            // Layouts settle at the next polish.
            tryCompare(control("addressArea"), "height", 310)
            // A window at rest draws no frame of its own: ask for one.
            page.Window.window.update()
            waitForRendering(page)
            var staticHeight = flick.contentHeight
            var picks = [0, 0, 1, 1, 0]
            for (var i = 0; i < picks.length; i++) {
                method.currentIndex = picks[i]
                method.activated(picks[i])
                compare(doc.network.eth_ipv4.gettingType, picks[i])
                compare(fields.visible, picks[i] === 1)
                // The extra room follows the choice, however often it is picked.
                tryCompare(flick, "contentHeight", picks[i] === 1 ? staticHeight : staticHeight - 310)
            }
            compare(doc.network.eth_ipv4.ip, "192.168.1.20")
            compare(doc.network.eth_ipv4.dns, "8.8.8.8")
        }

        function test_ipFieldStoresFixedUp_data() {
            return [{ tag: "last part empty", text: "192.168.1.", stored: "192.168.1.0" },
                    { tag: "two parts", text: "10.1", stored: "10.1.0.0" },
                    { tag: "empty", text: "", stored: "0.0.0.0" },
                    { tag: "whole", text: "172.16.0.9", stored: "172.16.0.9" }]
        }

        function test_ipFieldStoresFixedUp(data) {
            open("qrc:/Devices/Korin/configuration.qml")
            var gw = control("gateway")
            gw.text = data.text
            compare(doc.network.eth_ipv4.gateway, data.stored)
            compare(doc.network.eth_ipv4.ip, "192.168.1.20")
        }

        // Half an address typed into a field is taken back when the user leaves the field,
        // and the document holds the address again, not one the field made up of it.
        function test_ipFieldTakesBackHalfAnAddress_data() {
            var rows = []
            var fields = [["ip", "192.168.1.20"], ["netmask", "255.255.255.0"], ["gateway", "192.168.1.1"], ["dns", "8.8.8.8"]]
            for (var i = 0; i < fields.length; ++i)
                rows.push({ tag: fields[i][0], field: fields[i][0], address: fields[i][1] })
            return rows
        }

        function test_ipFieldTakesBackHalfAnAddress(data) {
            open("qrc:/Devices/Korin/configuration.qml")
            var field = control(data.field)
            field.forceActiveFocus()
            keyClick(Qt.Key_End)
            for (var i = 0; i < 4 && field.text.charAt(field.text.length - 1) !== "."; ++i)
                keyClick(Qt.Key_Backspace)
            verify(!field.acceptableInput, field.text)
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return !field.activeFocus })
            compare(field.text, data.address)
            compare(doc.network.eth_ipv4[data.field], data.address)
        }

        function test_korinSecondPortWritesPort1() {
            open("qrc:/Devices/Korin/configuration.qml")
            var speeds = controls("speed")
            var parities = controls("parity")
            compare(speeds.length, 2)
            compare(speeds[1].currentText, "38400")
            speeds[1].currentIndex = 6
            speeds[1].activated(6)
            parities[1].currentIndex = 3
            parities[1].activated(3)
            compare(doc.device.port1.speed, 7)
            compare(doc.device.port1.parity, 3)
            compare(doc.device.port.speed, 0)
            compare(doc.device.port.parity, 2)
        }
    }
}
