import QtQuick
import QtQuick.Controls
import QtTest
import "../common"

// The Pirra calibration pages over DATA with the recording transport.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "Pirra"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost {} }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clearMemory()
            host = createTemporaryObject(hostComponent, root)
            host.openEntry("qrc:/Devices/Pirra/CalibrationStart.qml",
                           { "parameters": { "hwType": 512 },
                             "connection": { "addr": 7, "port": "ttyQ9", "baudrate": 19200, "parity": 1,
                                             "protocol": "TCP", "devIP": "127.0.0.171" } })
            // Forward acts once the entry page stands.
            tryVerify(function() { return !host.stackView.busy })
            RECORDER.clear()
        }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function toConfig() {
            verify(host.forward())
            waitStack(base(["CalibrationStart", "PirraConfig"]))
            RECORDER.clear()
            return host.page
        }

        function toEnd() {
            var config = toConfig()
            config.dac1 = "9.87"
            config.dac2 = "10.5"
            verify(host.forward())
            waitStack(base(["CalibrationStart", "PirraConfig", "CalibrationEnd"]))
            RECORDER.clear()
            return host.page
        }

        function test_entry() {
            var page = host.page
            compare(page.title, "Калибровка Pirra")
            compare(page.forwardUrl, "qrc:/Devices/Pirra/PirraConfig.qml")
            compare(host.spmng.aborts, 1)
            compare(DATA.varList.length, 3)
            compare(modbusSource(DATA.variable("DAC_2")).address, 7)
            // A network search's record still sets the serial fields.
            var modbus = DATA.getTransport("modbus")
            compare([modbus.port, modbus.baudrate, modbus.parity, modbus.devIP], ["ttyQ9", 19200, 1, ""])
            compare(RECORDER.requestCount, 0)
        }

        function modbusSource(variable) { return variable.getProperty("source").modbus }

        function test_startWritesTheDefaultsInOneBlock() {
            DATA.variable("DAC_1").value = 900
            var config = toConfig()
            compare(config.title, "Калибровка Pirra")
            host.back()
            waitStack(base(["CalibrationStart"]))
            RECORDER.clear()
            verify(host.forward())
            waitStack(base(["CalibrationStart", "PirraConfig"]))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].blocks.length, 1)
            compare(writes[0].blocks[0].register, 0x100)
            compare(writes[0].blocks[0].regType, 0x45)
            compare(writes[0].blocks[0].words, [3, 1000, 1000])
            compare(RECORDER.log()[0], "modbus syncStop")
        }

        function test_coefficient_data() {
            return [
                { tag: "10", text: "10", value: 1000 },
                { tag: "9.87", text: "9.87", value: 987 },
                { tag: "10.5", text: "10.5", value: 1050 },
                { tag: "11", text: "11", value: 1100 },
                { tag: "9", text: "9", value: 900 },
                { tag: "empty", text: "", value: -1 },
                { tag: "8", text: "8", value: -1 },
                { tag: "12", text: "12", value: -1 },
                { tag: "decimal comma", text: "9,87", value: 987 },
                { tag: "Russian comma before three digits", text: "9,870", value: 987 },
                { tag: "a third decimal", text: "9,875", value: -1 },
                { tag: "1e1", text: "1e1", value: 1000 },
                { tag: "1e9", text: "1e9", value: -1 }
            ]
        }

        function test_coefficient(data) {
            var config = toConfig()
            config.dac1 = data.text
            config.dac2 = "10"
            if (data.value < 0) {
                verify(!host.canForward())
                verify(!host.forward())
                // Nothing the field does not accept reaches DATA, nor the device.
                config.onForward()
                config.onApply()
                compare(DATA.variable("DAC_1").value, 1000)
                compare(host.stackNames(), base(["CalibrationStart", "PirraConfig"]))
                compare(RECORDER.writes().length, 0)
                return
            }
            verify(host.forward())
            waitStack(base(["CalibrationStart", "PirraConfig", "CalibrationEnd"]))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].names, ["DAC_1", "DAC_2"])
            compare(writes[0].blocks[0].register, 0x101)
            compare(writes[0].blocks[0].words, [data.value, 1000])
            compare(host.page.title, "Калибровка Pirra")
        }

        function test_fieldTidiesItsText() {
            var config = toConfig()
            config.field1.forceActiveFocus()
            config.field1.selectAll()
            keyClick(Qt.Key_1); keyClick(Qt.Key_0); keyClick(Qt.Key_Period)
            keyClick(Qt.Key_5); keyClick(Qt.Key_0); keyClick(Qt.Key_Return)
            compare(config.dac1, "10.5")
            verify(!config.field1.activeFocus)
        }

        function test_configBackWritesNothing() {
            var config = toConfig()
            config.dac1 = "9.5"
            host.back()
            waitStack(base(["CalibrationStart"]))
            compare(RECORDER.writes().length, 0)
            compare(DATA.variable("DAC_1").value, 950)
        }

        // Back from the measurement page writes nothing and leaves both outputs driven: the
        // start page says so and how it ends, and leaving from there asks first. Closing the
        // window on either page asks too.
        function test_backTellsOutputsStayDriven() {
            var start = host.page
            var note = findChild(start, "drivenNote")
            verify(!note.visible)
            toConfig()
            var box = host.dialog("closeWarningDlg")
            verify(!host.closeWindow())
            tryCompare(box, "opened", true)
            box.standardButton(Dialog.No).clicked()
            tryCompare(box, "visible", false)
            host.back()
            waitStack(base(["CalibrationStart"]))
            compare(RECORDER.writes().length, 0)
            verify(note.visible)
            compare(note.text, "Выходы устройства остаются в режиме калибровки и выдают напряжение. Калибровка завершается на её последней странице: любая из кнопок этой страницы выключает режим калибровки. Иначе напряжение с выходов снимет только отключение питания устройства.")
            verify(!host.closeWindow())
            tryCompare(box, "opened", true)
            box.standardButton(Dialog.No).clicked()
            tryCompare(box, "visible", false)
            host.back()
            tryCompare(start.leaveQuestion, "opened", true)
            verify(start.leaveQuestion.text.indexOf(note.text) === 0)
            start.leaveQuestion.standardButton(Dialog.Yes).clicked()
            waitStack(base([]))
            compare(RECORDER.writes().length, 0)
            compare(host.quits, 0)
        }

        // Ended on the end page, the outputs are off: the start page says nothing, and
        // nothing asks.
        function test_endedCalibrationTellsNothing() {
            toEnd()
            verify(host.back())
            waitStack(base(["CalibrationStart"]))
            verify(!findChild(host.page, "drivenNote").visible)
            host.back()
            waitStack(base([]))
        }

        function test_endSwitchesCalibrationOff_data() {
            return [
                { tag: "back", back: true, stack: base(["CalibrationStart"]) },
                { tag: "forward", back: false, stack: ["Home", "ConfigDevSearch"] }
            ]
        }

        function test_endSwitchesCalibrationOff(data) {
            toEnd()
            verify(data.back ? host.back() : host.forward())
            waitStack(data.stack)
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(writes[0].names, ["out"])
            compare(writes[0].blocks[0].register, 0x100)
            compare(writes[0].blocks[0].words, [0])
        }

        // A failed write, or a port that cannot be opened at all (the end comes inside the
        // call): the error page takes the wait page's place, and Back uncovers the page.
        function test_failure_data() {
            return [
                { tag: "start", step: 0, inCall: false, page: "CalibrationStart" },
                { tag: "start, no port", step: 0, inCall: true, page: "CalibrationStart" },
                { tag: "coefficients", step: 1, inCall: false, page: "PirraConfig" },
                { tag: "coefficients, no port", step: 1, inCall: true, page: "PirraConfig" },
                { tag: "end", step: 2, inCall: false, page: "CalibrationEnd" },
                { tag: "end, no port", step: 2, inCall: true, page: "CalibrationEnd" }
            ]
        }

        function test_failure(data) {
            var below = ["CalibrationStart", "PirraConfig", "CalibrationEnd"].slice(0, data.step + 1)
            if (data.step === 1)
                toConfig()
            else if (data.step === 2)
                toEnd()
            RECORDER.ok = false
            RECORDER.endInCall = data.inCall
            verify(host.forward())
            waitStack(base(below.concat(["ErrorMsg"])))
            compare(host.page.msgDetail, "Не удалось записать параметры для калибровки")
            compare(RECORDER.log()[RECORDER.log().length - 1], "modbus syncStop")
            host.back()
            waitStack(base(below))
        }
    }
}
