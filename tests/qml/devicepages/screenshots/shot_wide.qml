import QtQuick
import QtTest
import "../../common"
import "keptrussian.js" as KeptRussian

// The I/O modules' parameter tables in a full HD window, in Russian and in English: the
// comments take the room there is.
Item {
    id: root
    // The program's window maximised on a 1920 × 1080 screen, less this host's bars.
    width: 1918
    height: 1046

    Component { id: hostComponent; DeviceHost { width: root.width; height: root.height } }

    TestCase {
        id: test
        name: "WidePageShots"
        when: windowShown

        property var host

        function settle() {
            tryVerify(function() { return !host.stackView.busy && !RECORDER.pending() }, 5000)
            // A window at rest draws no frame of its own: ask for one.
            host.view.Window.window.update()
            waitForRendering(host.view)
        }

        function save(name) {
            settle()
            PICTURES.take(host.view, name, KeptRussian.forPicture(name))
        }

        // The page on top, its entry read over.
        function reach(name) {
            tryVerify(function() { return RECORDER.requestCount > 0 })
            tryVerify(function() { return host.stackNames().indexOf(name) >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0 && !host.stackView.busy }, 10000)
        }

        function test_shots_data() {
            return [ { tag: "ru", lang: "ru" }, { tag: "en", lang: "en" } ]
        }

        function test_shots(data) {
            verify(screenshotDir.length > 0)
            TOOLS.setLanguage(data.lang)
            host = createTemporaryObject(hostComponent, root)
            RECORDER.ok = true
            RECORDER.clear()
            RECORDER.clearMemory()
            RECORDER.setRegisters(0x0010, [1, 2, 3, 4, 5, 6, 4, 1])
            RECORDER.setRegisters(0x0020, [0, 0, 1, 0, 0, 0, 0, 0])
            host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml", { "parameters": { "hwType": 4145 } })
            reach("SelmoConfig")
            DATA.variable("Comment_1").value = "Температура подачи"
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("SelmoConfigDetail") >= 0 })
            save("selmo_detail_wide_" + data.lang)

            RECORDER.clear()
            RECORDER.clearMemory()
            RECORDER.setRegisters(0x0010, [1, 2, 7, 8, 1, 2, 7, 1, 3, 4, 5, 6, 3, 4, 3, 4])
            host.openEntry("qrc:/Devices/Selvo/SelvoXConfig.qml", { "parameters": { "hwType": 4096 } })
            reach("SelvoXConfig")
            DATA.variable("Comment_1_1").value = "Давление в контуре"
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("SelvoXConfigDetail") >= 0 })
            save("selvo_detail_wide_" + data.lang)
            TOOLS.setLanguage("ru")
        }
    }
}
