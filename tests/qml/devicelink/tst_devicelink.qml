import QtQuick
import QtTest
import "../common"

// The Pirra and Selmo pages over the real Modbus transport, on a pty to the simulated device.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "DeviceLink"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost {} }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      10000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function connection() {
            return { "addr": 1, "port": SIM.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" }
        }

        function functionsOf(requests) {
            // An RTU request: address, then the function code.
            return requests.map(function(hex) { return parseInt(hex.substr(2, 2), 16) })
        }

        function initTestCase() {
            verify(SIM.start())
        }

        function cleanupTestCase() {
            SIM.stop()
        }

        function init() {
            SIM.clear()
            host = createTemporaryObject(hostComponent, root)
        }

        function test_pirraStart() {
            host.openEntry("qrc:/Devices/Pirra/CalibrationStart.qml",
                           { "parameters": { "hwType": 512 }, "connection": connection() })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "CalibrationStart"])
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "CalibrationStart", "PirraConfig"])
            compare(functionsOf(SIM.requests()), [0x47])
            compare(SIM.block(0x100, 3), [3, 1000, 1000])
        }

        function test_lumo3() {
            host.openEntry("qrc:/Devices/Lumo3/CalibrationStart.qml",
                           { "parameters": { "hwType": 259 }, "connection": connection() })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "CalibrationStart"])
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "CalibrationStart", "Lumo3Config"])
            compare(SIM.block(0x100, 3), [3, 1000, 1000])
            host.page.dac1 = "10.07"
            host.page.dac2 = "9.95"
            verify(host.forward())
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "CalibrationStart", "Lumo3Config", "CalibrationEnd"])
            compare(functionsOf(SIM.requests()), [0x47, 0x47])
            compare(SIM.block(0x100, 3), [3, 1007, 995])
        }

        function test_selmo() {
            SIM.setHolding(0x0010, [3, 2, 1, 4, 5, 6, 4, 1])
            SIM.setHolding(0x00A0, [0, 1, 0, 1, 0])
            var config = host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml",
                                        { "parameters": { "hwType": 4145 }, "connection": connection() })
            tryVerify(function() { return SIM.requests().length > 0 }, 10000)
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelmoConfig"])
            compare(config.comboBox_1.currentText, "Сопротивление")
            verify(!config.default1.checked)
            verify(config.default2.checked)

            // Back writes the changed configuration.
            SIM.clear()
            mouseClick(config.default1)
            host.back()
            waitStack(["Home", "ConfigDevSearch", "LoadProject"])
            verify(functionsOf(SIM.requests()).indexOf(0x10) >= 0 || functionsOf(SIM.requests()).indexOf(0x06) >= 0)
            compare(SIM.holding(0x00A0, 5), [1, 1, 0, 1, 0])

            // A live float of the input test page.
            config = host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml",
                                    { "parameters": { "hwType": 4145 }, "connection": connection() })
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelmoConfig"])
            // 2.5 as a float, high word first.
            SIM.setHolding(0x0300, [0x4020, 0x0000])
            host.forward()
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelmoConfig", "SelmoConfigDetail"])
            host.forward()
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelmoConfig", "SelmoConfigDetail", "SelmoTest"])
            tryCompare(host.page.tableModel.get(0), "ScaleValue", 2.5, 10000)
            SIM.setHolding(0x0300, [0x4040, 0x0000])
            tryCompare(host.page.tableModel.get(0), "ScaleValue", 3, 10000)
            host.back()
            waitStack(["Home", "ConfigDevSearch", "LoadProject", "SelmoConfig", "SelmoConfigDetail"])
        }
    }
}
