import QtQuick
import QtTest
import "../../common"
import "keptrussian.js" as KeptRussian

// The pages of live values while their device does not answer, in Russian and in English,
// at 1024x768: the real Modbus transport on a pty to the simulated device.
Item {
    id: root
    width: 1024
    height: 768

    Component { id: hostComponent; DeviceHost {} }

    TestCase {
        id: test
        name: "LinkDownShots"
        when: windowShown

        property var host

        function connection() {
            return { "addr": 1, "port": LINK.ptyPath, "baudrate": 9600, "parity": 0, "protocol": "RS485" }
        }

        function reach(name) {
            tryVerify(function() { return host.stackNames().indexOf(name) >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0
                                          && !host.stackView.busy }, 10000, JSON.stringify(host.stackNames()))
        }

        // The device falls silent; the page says so.
        function silentShot(name) {
            verify(LINK.setUnits([]))
            tryVerify(function() { return host.page.linkStatus.visible }, 10000)
            // A window at rest draws no frame of its own: ask for one.
            host.view.Window.window.update()
            waitForRendering(host.view)
            PICTURES.take(host.view, name, KeptRussian.forPicture(name))
            verify(LINK.setUnits([1]))
            tryVerify(function() { return !host.page.linkStatus.visible }, 10000)
        }

        function gavro(lang) {
            verify(LINK.setBlock(0x2000, [20, 150, 240, 3600, 1000, 2000, 3000, 230, 231, 232]))
            host.openEntry("qrc:/Devices/Gavro/GavroConfig.qml", { "parameters": { "hwType": 769 },
                                                                  "connection": connection() })
            reach("GavroConfig")
            tryCompare(host.page, "adc", "1000", 10000)
            silentShot("linkdown_gavro_config_" + lang)
            host.forward()
            reach("CalibrationEnd")
            silentShot("linkdown_gavro_end_" + lang)
        }

        function selka(lang) {
            verify(LINK.setHolding(0x0020, [1, 0, 1, 1, 0, 1, 1, 1]))
            host.openEntry("qrc:/Devices/Selka/SelkaConfig.qml", { "parameters": { "hwType": 4129 },
                                                                  "connection": connection() })
            reach("SelkaConfig")
            host.forward()
            reach("SelkaTest")
            silentShot("linkdown_selka_test_" + lang)
            // An output switched while the module is silent: the write is told beside the read.
            var page = host.page
            verify(LINK.setUnits([]))
            page.listView.positionViewAtIndex(1, 0)
            mouseClick(childNamed(page.listView.itemAtIndex(1), "out1"))
            tryVerify(function() { return page.linkStatus.text.split("\n").length === 2 }, 10000, page.linkStatus.text)
            host.view.Window.window.update()
            waitForRendering(host.view)
            PICTURES.take(host.view, "linkdown_selka_write_" + lang, KeptRussian.forPicture("selka_test_" + lang))
            verify(LINK.setUnits([1]))
        }

        function childNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = childNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function selmo(lang) {
            host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml", { "parameters": { "hwType": 4145 },
                                                                  "connection": connection() })
            reach("SelmoConfig")
            host.forward()
            reach("SelmoConfigDetail")
            host.forward()
            reach("SelmoTest")
            silentShot("linkdown_selmo_test_" + lang)
            host.forward()
            reach("SelmoTestOut")
            silentShot("linkdown_selmo_testout_" + lang)
        }

        function selvo(lang) {
            host.openEntry("qrc:/Devices/Selvo/SelvoXConfig.qml", { "parameters": { "hwType": 4096 },
                                                                   "connection": connection() })
            reach("SelvoXConfig")
            host.forward()
            reach("SelvoXConfigDetail")
            host.forward()
            reach("SelvoXTest")
            silentShot("linkdown_selvo_test_" + lang)
        }

        function cleanup() {
            LINK.stop()
            LINK.useRecorder()
            DATA.clear()
        }

        function test_shots_data() {
            return [ { tag: "ru", lang: "ru" }, { tag: "en", lang: "en" } ]
        }

        function test_shots(data) {
            verify(screenshotDir.length > 0)
            verify(LINK.start())
            // The reads between the silences go again once: a loaded machine may read an
            // answer later than a short time-out.
            LINK.useModbus(300, 1)
            TOOLS.setLanguage(data.lang)
            host = createTemporaryObject(hostComponent, root)
            gavro(data.lang)
            selka(data.lang)
            selmo(data.lang)
            selvo(data.lang)
            TOOLS.setLanguage("ru")
        }
    }
}
