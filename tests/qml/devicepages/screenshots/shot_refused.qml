import QtQuick
import QtTest
import "../../common"
import "qrc:/Components/entries.js" as Entries

// Entries the device pages refuse: the reason under the field, and a save or a write held
// back with the field named. In Russian and in English, at the program's default size and
// maximised on a full HD screen.
Item {
    id: root
    width: 798
    height: 566

    Component { id: hostComponent; DeviceHost { width: root.width; height: root.height } }

    TestCase {
        id: test
        name: "RefusedEntryShots"
        when: windowShown

        property var host
        property string suffix

        function settle() {
            tryVerify(function() { return !host.stackView.busy && !RECORDER.pending() }, 5000)
            // A window at rest draws no frame of its own: ask for one.
            host.view.Window.window.update()
            waitForRendering(host.view)
        }

        function save(name, kept) {
            settle()
            // At the row's size: the minimum stands in for a smaller one.
            compare(host.view.Window.window.width, Math.max(800, root.width), name + suffix)
            compare(host.view.Window.window.height, Math.max(600, root.height), name + suffix)
            PICTURES.take(host.view, name + suffix, kept)
        }

        // Types `text` into `field` and leaves it, as a user does.
        function refuse(field, text) {
            field.text = text
            field.finish()
            verify(field.refused)
        }

        function heldBack(act, name, kept) {
            act()
            tryCompare(Entries.shown, "opened", true)
            save(name, kept)
            Entries.shown.close()
            tryVerify(function() { return Entries.shown === null })
        }

        function test_shots_data() {
            return [{ tag: "ru 800", lang: "ru", w: 798, h: 566, size: "800" },
                    { tag: "en 800", lang: "en", w: 798, h: 566, size: "800" },
                    { tag: "ru 1920", lang: "ru", w: 1918, h: 1046, size: "1920" },
                    { tag: "en 1920", lang: "en", w: 1918, h: 1046, size: "1920" }]
        }

        function test_shots(data) {
            verify(screenshotDir.length > 0)
            root.width = data.w
            root.height = data.h
            suffix = "_" + data.lang + "_" + data.size
            TOOLS.setLanguage(data.lang)
            host = createTemporaryObject(hostComponent, root)
            // The window comes back at the size stored when the one before closed; so does
            // each window the host opens for a page set: it is stored too.
            host.window.width = data.w
            host.window.height = data.h
            host.settings().setValue("width", data.w)
            host.settings().setValue("height", data.h)
            RECORDER.ok = true
            RECORDER.clear()
            RECORDER.clearMemory()

            var modules = ["Сохранить в файл", "Прочитать из файла"]
            RECORDER.setRegisters(0x0010, [1, 2, 7, 8, 1, 2, 7, 1, 3, 4, 5, 6, 3, 4, 3, 4])
            host.openEntry("qrc:/Devices/Selvo/SelvoXConfig.qml", { "parameters": { "hwType": 4096 } })
            tryVerify(function() { return host.stackNames().indexOf("SelvoXConfig") >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0 })
            settle()
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("SelvoXConfigDetail") >= 0 })
            var detail = host.page
            detail.listView.positionViewAtIndex(0, ListView.Beginning)
            refuse(findChild(detail.listView.itemAtIndex(0), "fieldX0"), data.lang === "en" ? "1,500" : "15")
            refuse(findChild(detail.listView.itemAtIndex(1), "filter"), "2000")
            save("refused_selvo", modules)
            heldBack(function() { mouseClick(detail.saveButton) }, "refused_selvo_held", modules)

            var output = ["Выход 1", "Выход 2",
                          "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""]
            host.openEntry("qrc:/Devices/Lumo3/CalibrationStart.qml", { "parameters": { "hwType": 259 } })
            settle()
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("Lumo3Config") >= 0 })
            refuse(host.page.rows[0].field, "12")
            save("refused_lumo3", output)
            heldBack(function() { host.forward() }, "refused_lumo3_held", output)

            var gavro = ["<<< Назад", "Калибровка >>>", "Значение напряжения:"]
            RECORDER.setRegisters(0x2000, [20, 150, 240, 3600, 1000, 2000, 3000, 230, 231, 232])
            host.openEntry("qrc:/Devices/Gavro/GavroConfig.qml", { "parameters": { "hwType": 769 } })
            settle()
            refuse(findChild(host.page, "minVolt"), "5")
            refuse(findChild(host.page, "maxADC"), "5000")
            save("refused_gavro", gavro)
            heldBack(function() { host.forward() }, "refused_gavro_held", gavro)
            TOOLS.setLanguage("ru")
        }
    }
}
