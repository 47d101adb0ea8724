import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "qrc:/Devices/Gavro/logic.js" as JSL_Gavro
import "qrc:/Components/entries.js" as Entries

// The Gavro voltage input calibration over DATA with the recording transport.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "Gavro"
        when: windowShown

        property var host
        property var config

        Component { id: hostComponent; DeviceHost {} }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function waitStack(names) {
            tryVerify(function() { return !host.stackView.busy && JSON.stringify(host.stackNames()) === JSON.stringify(names) },
                      5000, JSON.stringify(host.stackNames()))
            tryVerify(function() { return !host.stackView.busy })
        }

        function blocksOf(request) {
            return request.blocks.map(function(b) { return [b.register, b.words] })
        }

        function open() {
            host = createTemporaryObject(hostComponent, root)
            config = host.openEntry("qrc:/Devices/Gavro/GavroConfig.qml", { "parameters": { "hwType": 769 } })
            // Back and Forward act once the entry page stands.
            tryVerify(function() { return !host.stackView.busy })
            tryVerify(function() { return !RECORDER.pending() })
        }

        function init() {
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            JSL_Gavro.phaseTest = 1
            // Points 20 V at 150, 240 V at 3600; live ADC 1000, 2000, 3000; 230, 231, 232 V.
            RECORDER.setRegisters(0x2000, [20, 150, 240, 3600, 1000, 2000, 3000, 230, 231, 232])
        }

        function setPoints(a, b, c, d) {
            config.minVolt = a
            config.minADC = b
            config.maxVolt = c
            config.maxADC = d
        }

        function test_entryReadsThePointsAndPollsTheInputs() {
            open()
            compare(config.title, "Калибровка Gavro")
            compare(config.forwardUrl, "qrc:/Devices/Gavro/CalibrationEnd.qml")
            compare(host.spmng.aborts, 1)
            compare([config.minVolt, config.minADC, config.maxVolt, config.maxADC, config.adc],
                    ["20", "150", "240", "3600", "1000"])
            compare(RECORDER.polled(), ["ADC1", "ADC2", "ADC3"])
            RECORDER.setRegisters(0x2004, [1111])
            RECORDER.poll()
            compare(config.adc, "1111")
        }

        function test_writeOneBlockThenResult() {
            open()
            setPoints("50", "100", "230", "3000")
            RECORDER.clear()
            verify(host.forward())
            waitStack(base(["GavroConfig", "CalibrationEnd"]))
            var writes = RECORDER.writes()
            compare(writes.length, 1)
            compare(blocksOf(writes[0]), [[0x2000, [50, 100, 230, 3000]]])
            compare(RECORDER.polled(), ["Volt1", "Volt2", "Volt3"])
            tryCompare(host.page, "volt", "230")
        }

        // Points that would miscalibrate the inputs are never written: a point beyond its
        // field's range is named in the message that holds Forward back, a pair the wrong
        // way round on the error page.
        function test_refused_data() {
            return [
                { tag: "voltage below 12", points: ["5", "100", "230", "3000"], named: "Минимальное напряжение" },
                { tag: "empty", points: ["", "100", "230", "3000"], named: "Минимальное напряжение" },
                { tag: "ADC above 4095", points: ["50", "100", "230", "5000"], named: "АЦП при максимальном напряжении" },
                { tag: "high voltage not above low", points: ["230", "100", "230", "3000"],
                  detail: "Проверьте введённые значения. Максимальное напряжение должно быть больше минимального." },
                { tag: "high ADC below low", points: ["50", "3000", "230", "100"],
                  detail: "Проверьте введённые значения. Показание АЦП при максимальном напряжении должно быть больше, чем при минимальном." },
                { tag: "fraction", points: ["50.5", "100", "230", "3000"], named: "Минимальное напряжение" }
            ]
        }

        function test_refused(data) {
            open()
            setPoints(data.points[0], data.points[1], data.points[2], data.points[3])
            RECORDER.clear()
            verify(host.forward())
            if (data.named) {
                var told = Entries.shown
                verify(told !== null, "held back")
                tryCompare(told, "opened", true)
                verify(told.text.indexOf("<b>" + data.named + "</b>: «" + data.points[data.named === "АЦП при максимальном напряжении" ? 3 : 0] + "»") >= 0,
                       told.text)
                told.close()
                tryVerify(function () { return Entries.shown === null })
                compare(host.stackNames(), base(["GavroConfig"]))
                compare(RECORDER.writes().length, 0)
                compare(DATA.variable("minVolt").value, 20)
                return
            }
            waitStack(base(["GavroConfig", "ErrorMsg"]))
            compare(host.page.msgDetail, data.detail)
            compare(RECORDER.writes().length, 0)
            compare(DATA.variable("minVolt").value, 20)
            // Back: the typed values stay, for the user to correct the wrong one.
            verify(host.back())
            waitStack(base(["GavroConfig"]))
            tryVerify(function() { return !RECORDER.pending() })
            compare([config.minVolt, config.minADC, config.maxVolt, config.maxADC], data.points)
        }

        // A point typed beyond its bounds stays as typed, refused with its reason, and is
        // never cut to another number ("1e9" is not "19").
        function test_typedPointRefused_data() {
            return [
                { tag: "ADC 1e9", field: "maxADC", name: "АЦП при максимальном напряжении", text: "1e9",
                  reason: "Допустимо от 0 до 4095" },
                { tag: "voltage 5", field: "minVolt", name: "Минимальное напряжение", text: "5",
                  reason: "Допустимо от 12 до 600" },
                { tag: "voltage 50.5", field: "minVolt", name: "Минимальное напряжение", text: "50.5",
                  reason: "Нужно целое число" }
            ]
        }

        function test_typedPointRefused(data) {
            open()
            var field = host.findNamed(config, data.field)
            verify(field)
            mouseClick(field)
            tryVerify(function() { return field.activeFocus })
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < data.text.length; ++i)
                keyClick(data.text.charAt(i))
            keyClick(Qt.Key_Return)
            compare(config[data.field], data.text)
            verify(field.refused)
            compare(field.reason, data.reason)
            verify(field.reasonLine.visible)
            // Forward names the field and writes nothing.
            RECORDER.clear()
            verify(host.forward())
            var told = Entries.shown
            verify(told !== null)
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>" + data.name + "</b>: «" + data.text + "» — " + data.reason) >= 0, told.text)
            waitStack(base(["GavroConfig"]))
            compare(RECORDER.writes().length, 0)
            told.close()
            tryVerify(function () { return Entries.shown === null })
        }

        function test_failedWrite() {
            open()
            setPoints("50", "100", "230", "3000")
            RECORDER.ok = false
            verify(host.forward())
            waitStack(base(["GavroConfig", "ErrorMsg"]))
            compare(host.page.msgDetail, "Не удалось записать параметры для калибровки")
            RECORDER.hold = true
            host.back()
            waitStack(base(["GavroConfig"]))
            // The typed points, until the repeated read answers with the stored ones.
            compare(config.minVolt, "50")
            RECORDER.finish(true)
            compare(config.minVolt, "20")
        }

        function test_phaseSurvivesReopening() {
            open()
            config.phaseBox.activated(1)
            compare(JSL_Gavro.phaseTest, 2)
            compare(config.adc, "2000")
            open()
            compare(config.phaseBox.currentIndex, 1)
            compare(config.adc, "2000")
            setPoints("50", "100", "230", "3000")
            verify(host.forward())
            waitStack(base(["GavroConfig", "CalibrationEnd"]))
            tryCompare(host.page, "volt", "231")
        }

        function test_repeatKeepsPolling() {
            open()
            setPoints("50", "100", "230", "3000")
            verify(host.forward())
            waitStack(base(["GavroConfig", "CalibrationEnd"]))
            RECORDER.clear()
            host.back()
            waitStack(base(["GavroConfig"]))
            tryVerify(function() { return !RECORDER.pending() })
            compare(RECORDER.polled(), ["ADC1", "ADC2", "ADC3"])
            compare(config.minVolt, "50")
            RECORDER.setRegisters(0x2004, [1234])
            RECORDER.poll()
            compare(config.adc, "1234")
        }

        function test_backWritesNothing() {
            open()
            setPoints("50", "100", "230", "3000")
            RECORDER.clear()
            host.back()
            waitStack(base([]))
            compare(RECORDER.writes().length, 0)
            compare(RECORDER.polled(), [])
        }
    }

    // The real Modbus transport on a pty to the simulated device, whose link is down when
    // the page opens: the page says why its values do not come, then shows them once the
    // link is up.
    TestCase {
        id: wire
        name: "GavroWire"
        when: windowShown

        property var host

        Component { id: wireHost; DeviceHost {} }

        function cleanup() {
            LINK.unplug()
            LINK.stop()
            LINK.useRecorder()
            DATA.clear()
        }

        function base(rest) { return ["Home", "ConfigDevSearch", "LoadProject"].concat(rest) }

        function type(field, text) {
            mouseClick(field)
            tryVerify(function() { return field.activeFocus })
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Tab)
        }

        // A module never calibrated holds 0 V for both points, below the fields' 12 V: the
        // fields show the 0 marked with the range, and Forward names them, not "check the
        // values entered". Put right, the points reach the module.
        function test_moduleZeroMarked() {
            verify(LINK.start())
            LINK.useModbus()
            verify(LINK.play("modules/gavro.json"))
            JSL_Gavro.phaseTest = 1
            host = createTemporaryObject(wireHost, root)
            var page = host.openEntry("qrc:/Devices/Gavro/GavroConfig.qml", {
                "parameters": { "hwType": 769 },
                "connection": { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })
            tryCompare(page, "adc", "1000", 10000)
            compare([page.minVolt, page.minADC, page.maxVolt, page.maxADC], ["0", "0", "0", "0"])
            verify(page.minVoltField.refused && page.maxVoltField.refused)
            verify(!page.minADCField.refused && !page.maxADCField.refused)
            compare(page.minVoltField.reason, "Допустимо от 12 до 600")
            tryVerify(function() { return page.minVoltField.reasonLine.visible && page.maxVoltField.reasonLine.visible })
            verify(host.forward())
            var told = Entries.shown
            verify(told !== null, "held back")
            tryCompare(told, "opened", true)
            verify(told.text.indexOf("<b>Минимальное напряжение</b>: «0» — Допустимо от 12 до 600") >= 0, told.text)
            verify(told.text.indexOf("<b>Максимальное напряжение</b>: «0» — Допустимо от 12 до 600") >= 0, told.text)
            mouseClick(told.standardButton(Dialog.Ok))
            tryVerify(function() { return Entries.shown === null })
            tryVerify(function() { return page.minVoltField.activeFocus })
            compare(LINK.block(0x2000, 4), [0, 0, 0, 0])
            type(page.minVoltField, "20")
            type(page.minADCField, "150")
            type(page.maxVoltField, "240")
            type(page.maxADCField, "3600")
            verify(!page.minVoltField.refused && !page.maxVoltField.refused)
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("CalibrationEnd") >= 0 }, 10000)
            compare(LINK.block(0x2000, 4), [20, 150, 240, 3600])
        }

        function test_linkDownThenUp_data() {
            return [
                { tag: "controller off", reason: "Request timeout." },
                { tag: "adapter not plugged in", reason: "Connect failed: " }
            ]
        }

        function test_linkDownThenUp(data) {
            verify(LINK.start())
            // The page reads the module as it opens: one retry, as in the program.
            LINK.useModbus(150, 1)
            JSL_Gavro.phaseTest = 1
            verify(LINK.setBlock(0x2000, [20, 150, 240, 3600, 1234, 2000, 3000, 230, 231, 232]))
            var port = LINK.ptyPath
            if (data.tag === "controller off")
                verify(LINK.setUnits([]))
            else
                port = LINK.unpluggedPort()
            host = createTemporaryObject(wireHost, root)
            var page = host.openEntry("qrc:/Devices/Gavro/GavroConfig.qml", {
                "parameters": { "hwType": 769 },
                "connection": { "addr": 1, "port": port, "baudrate": 9600, "parity": 0, "protocol": "RS485" } })

            tryVerify(function() { return page.linkStatus.visible }, 10000)
            var prefix = "Не удаётся прочитать значения из устройства: "
            compare(page.linkStatus.text.substr(0, prefix.length), prefix)
            verify(page.linkStatus.text.indexOf(data.reason) > 0, page.linkStatus.text)
            compare(page.adc, "0")

            if (data.tag === "controller off")
                verify(LINK.setUnits([1]))
            else
                verify(LINK.plugIn())
            tryCompare(page, "adc", "1234", 10000)
            tryVerify(function() { return !page.linkStatus.visible }, 10000)
            // What the page read on entry comes too, as the first read would have brought it.
            tryCompare(page, "maxADC", "3600", 10000)
            compare([page.minVolt, page.minADC, page.maxVolt], ["20", "150", "240"])
        }
    }
}
