import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL
import "../../common"

// Every page of the wizard and the schema selection page, in Russian and in English.
DeviceHost {
    id: host
    // The program's window at its default 800 × 600 leaves its pages 798 × 470; this
    // host's title and button bars take 96 of the height.
    width: 798
    height: 566

    readonly property string folder: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/"

    TestCase {
        id: test
        name: "HvacPageShots"
        when: windowShown

        // The controller's configuration, set again after a write.
        property var block: []

        function initTestCase() {
            // An unanswered request is given up after 300 ms, and once more.
            LINKTIMING.setNetworkTimeout(300)
            verify(SIM.start())
            var block = []
            for (var r = 2000; r <= 2025; ++r)
                block.push(r - 1990)
            block[0] = 5
            // PWM beyond its field's range: the field says what the controller held.
            block[2] = 150
            // Automatic fan control on: a value its list holds, as a controller has it.
            block[13] = 1
            block[19] = 0x41C8; block[20] = 0
            block[21] = 0x4220; block[22] = 0
            block[23] = 0x40C0; block[24] = 0
            verify(SIM.setCoils(1, [1]))
            verify(SIM.setHolding(2000, block))
            test.block = block
        }

        function cleanupTestCase() {
            INFO.applayTranslator("ru")
        }

        // The page as it opens and, where it is taller than the window, scrolled to its end.
        // keptRussian: the texts the page shows as written, in every language.
        function shoot(name, language, keptRussian) {
            var kept = keptRussian !== undefined ? keptRussian : []
            tryCompare(host.stackView, "busy", false)
            // A window at rest draws no frame of its own: ask for one.
            host.view.Window.window.update()
            waitForRendering(host.view)
            PICTURES.take(host.view, name + "_" + language, kept)
            var flick = findFlickable(host.page)
            if (flick && flick.contentHeight > flick.height) {
                flick.contentY = flick.contentHeight - flick.height
                host.view.Window.window.update()
                waitForRendering(host.view)
                PICTURES.take(host.view, name + "_end_" + language, kept)
                flick.contentY = 0
            }
        }

        function findFlickable(item) {
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child instanceof Flickable)
                    return child
                var found = findFlickable(child)
                if (found)
                    return found
            }
            return null
        }

        function forwardTo(file) {
            // Forward acts once the stack stands still.
            tryCompare(host.stackView, "busy", false)
            verify(host.forward())
            tryCompare(test, "pageFile", file, 10000)
            tryCompare(host.stackView, "busy", false)
        }

        property string pageFile: host.page && typeof host.page.currentUrl === "string"
                                  ? host.page.currentUrl.replace(host.folder, "") : ""

        function radio(text) {
            var found = null
            function walk(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child instanceof RadioButton && child.text === text)
                        found = child
                    walk(child)
                }
            }
            walk(host.page)
            return found
        }

        function connection() {
            return { "connection": { "protocol": "TCP", "devIP": SIM.address, "addr": 1 },
                     "parameters": { "uid": "" } }
        }

        function test_pages_data() {
            return [{ tag: "ru", language: "ru" }, { tag: "en", language: "en" }]
        }

        function test_pages(data) {
            INFO.applayTranslator(data.language)
            var l = data.language
            // A read the controller refuses: the start page says so and offers to read again.
            verify(SIM.fault({ "kind": "exception", "code": 4, "count": 20 }))
            host.openEntry(host.folder + "ConfigWizardStart.qml", connection())
            tryVerify(function() { return host.page && host.page.readFailed === true
                                          && test.pageFile === "ConfigWizardStart.qml" }, 10000)
            shoot("00_start_read_failed", l)
            verify(SIM.clear())
            host.openEntry(host.folder + "ConfigWizardStart.qml", connection())
            tryCompare(test, "pageFile", "ConfigWizardStart.qml", 10000)
            tryCompare(host.page, "forwardVisible", true, 10000)
            shoot("01_start", l)
            forwardTo("ConfigWizardAddHeater.qml")
            shoot("02_heater", l)
            forwardTo("ConfigWizardAddHeaterDetails.qml")
            shoot("03_heater_details_electric", l)
            forwardTo("ConfigWizardAddCooler.qml")
            mouseClick(radio(qsTranslate("WizardData", "Фреоновый")))
            shoot("04_cooler", l)
            forwardTo("ConfigWizardAddCoolerDetails.qml")
            shoot("05_cooler_details", l)
            forwardTo("ConfigWizardAddFanDetails.qml")
            shoot("06_fan", l)
            forwardTo("ConfigWizardAddDetails.qml")
            shoot("07_details", l)
            // dI and dP refused one under the other: each reason under its field, over no
            // caption; put right before Forward.
            var di = findChild(host.page, "di").input
            var dp = findChild(host.page, "dp").input
            var kept = [di.text, dp.text]
            di.text = "x"
            di.finish()
            dp.text = "1000"
            dp.finish()
            shoot("07_details_refused", l)
            di.text = kept[0]
            di.finish()
            dp.text = kept[1]
            dp.finish()
            forwardTo("ConfigWizardFinal.qml")
            shoot("08_final_schema3", l)
            // The controller takes the coil, leaves the registers from 2000 unanswered, and the
            // rest is not sent.
            verify(SIM.fault({ "kind": "silence", "prefix": "1007d0", "count": 2 }))
            verify(host.forward())
            tryVerify(function() { return host.page && host.page.msgDetail !== undefined }, 10000)
            shoot("08_final_partial", l)
            verify(SIM.clear())
            verify(SIM.setHolding(2000, test.block))
            host.back()
            tryCompare(test, "pageFile", "ConfigWizardFinal.qml", 10000)

            // The water heater's own section, the liquid cooler and a described schema.
            host.openEntry(host.folder + "ConfigWizardStart.qml", connection())
            tryCompare(test, "pageFile", "ConfigWizardStart.qml", 10000)
            tryCompare(host.page, "forwardVisible", true, 10000)
            forwardTo("ConfigWizardAddHeater.qml")
            mouseClick(radio(qsTranslate("WizardData", "Жидкостный")))
            shoot("09_heater_water", l)
            forwardTo("ConfigWizardAddHeaterDetails.qml")
            shoot("10_heater_details_water", l)
            forwardTo("ConfigWizardAddCooler.qml")
            mouseClick(radio(qsTranslate("WizardData", "Жидкостный")))
            shoot("11_cooler_liquid", l)
            forwardTo("ConfigWizardAddCoolerDetails.qml")
            forwardTo("ConfigWizardAddFanDetails.qml")
            forwardTo("ConfigWizardAddDetails.qml")
            forwardTo("ConfigWizardFinal.qml")
            shoot("12_final_schema6", l)

            host.openEntry(host.folder + "Config.qml", connection())
            tryCompare(test, "pageFile", "Config.qml", 10000)
            tryCompare(host.page, "forwardVisible", true, 10000)
            // The schema page's heading, and the parameter names its library writes.
            var kept = ["Выбор технологической схемы"]
            for (var i = 0; i < host.page.listModel.count; ++i)
                kept.push(host.page.listModel.get(i).name)
            shoot("13_config", l, kept)
        }
    }
}
