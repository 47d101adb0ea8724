import QtQuick
import QtQuick.Controls
import QtTest
import "../common"

// The host and the recording transport as the device pages will meet them.
Item {
    id: root
    width: 1024
    height: 768

    TestCase {
        id: test
        name: "DeviceHarness"
        when: windowShown

        property var host

        Component { id: hostComponent; DeviceHost {} }

        SignalSpy { id: endSpy; target: DATA; signalName: "syncEnd" }

        Component {
            id: entryPage
            Page {
                property var connection
                property var parameters
                property string forwardUrl: "qrc:/nowhere.qml"
                property bool previosVisible: true
                property bool forwardVisible: true
            }
        }

        readonly property var desc: ({
            "data": [
                { "name": "a", "group": "G", "type": "ushort", "value": 3,
                  "source": { "modbus": { "register": 0x100, "regType": 0x45 } } },
                { "name": "b", "group": "G", "type": "float", "value": 1.5,
                  "source": { "modbus": { "register": 0x101, "regType": 0x45 } } },
                { "name": "c", "group": "H", "type": "short", "value": 0,
                  "source": { "modbus": { "register": 0x200, "period": 100 } } },
                { "name": "t", "group": "T", "type": "QString", "value": "", "source": { "File": { "path": "" } } }
            ]
        })

        function init() {
            host = createTemporaryObject(hostComponent, root)
            RECORDER.ok = true
            RECORDER.hold = false
            RECORDER.endInCall = false
            RECORDER.clear()
            RECORDER.clearMemory()
            verify(DATA.loadFromObj(desc))
            endSpy.clear()
        }

        function test_entryStandsAboveSearchAndProject() {
            var page = host.openEntry(entryPage, { "parameters": { "hwType": 512 } })
            compare(host.stackNames().slice(0, 3), ["Home", "ConfigDevSearch", "LoadProject"])
            compare(host.stackView.depth, 4)
            // Back acts once the entry page stands.
            tryVerify(function() { return !host.stackView.busy })
            compare(page.parameters.hwType, 512)
            compare(page.connection.port, "ttyQ0")
            compare(page.forwardUrl, "qrc:/ConfigDevSearch.qml")
            compare(host.spmng.aborts, 0)
            host.back()
            compare(host.stackNames(), ["Home", "ConfigDevSearch", "LoadProject"])
        }

        function test_writeIsRecordedAsBlocks() {
            var spy = endSpy
            DATA.syncTo("modbus", ["G"])
            spy.wait()
            compare(spy.signalArguments[0][0], true)
            var w = RECORDER.writes()
            compare(w.length, 1)
            compare(w[0].blocks.length, 1)
            compare(w[0].blocks[0].register, 0x100)
            compare(w[0].blocks[0].regType, 0x45)
            compare(w[0].blocks[0].words, [3, 0x3FC0, 0])
            compare(RECORDER.registers(0x100, 3), [3, 0x3FC0, 0])
        }

        function test_readTakesTheMemoryAndAnnouncesChanges() {
            var changes = []
            var handler = function(id, value) { changes.push(id + "=" + value) }
            DATA.dataChanged.connect(handler)
            RECORDER.setRegisters(0x100, [7])
            DATA.syncFrom("modbus", ["G"])
            tryVerify(function() { return !RECORDER.pending() })
            DATA.dataChanged.disconnect(handler)
            compare(DATA.variable("a").value, 7)
            compare(DATA.variable("b").value, 1.5)
            compare(changes, ["a=7"])
        }

        function test_pollingHasNoEndAndStops() {
            var spy = endSpy
            DATA.syncFrom("modbus", ["H"])
            tryVerify(function() { return !RECORDER.pending() })
            compare(spy.count, 0)
            compare(RECORDER.polled(), ["c"])
            RECORDER.setRegisters(0x200, [0xFFFF])
            RECORDER.poll()
            compare(DATA.variable("c").value, -1)
            DATA.syncStop("modbus")
            compare(RECORDER.polled(), [])
        }

        function test_secondSyncJoinsTheOpenExchange() {
            RECORDER.hold = true
            var spy = endSpy
            DATA.syncFrom("modbus", ["a"])
            DATA.syncFrom("modbus", ["b"])
            verify(RECORDER.pending())
            RECORDER.finish(false)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], false)
        }

        function test_endInCall() {
            RECORDER.endInCall = true
            RECORDER.ok = false
            var spy = endSpy
            DATA.syncTo("modbus", ["a"])
            compare(spy.count, 1)
            compare(RECORDER.registers(0x100, 1), [0])
        }

        function test_transportTakesTheConnection() {
            var modbus = DATA.getTransport("modbus")
            modbus.port = "ttyQ3"
            modbus.baudrate = 19200
            modbus.parity = 0
            modbus.devIP = "127.0.0.170"
            modbus.uid = "u"
            compare([modbus.port, modbus.baudrate, modbus.parity, modbus.devIP, modbus.uid],
                    ["ttyQ3", 19200, 0, "127.0.0.170", "u"])
        }

        function test_closeGuard() {
            host.start()
            verify(host.closeWindow())
            compare(host.quits, 1)
        }
    }
}
