import QtQuick
import QtQuick.Controls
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
            PICTURES.waitForSize(host.view, Math.max(800, root.width), Math.max(600, root.height))
            PICTURES.take(host.view, name + suffix, kept)
        }

        // Types `text` into `field` and leaves it, as a user does.
        function refuse(field, text) {
            field.text = text
            field.finish()
            verify(field.refused)
        }

        function cell(view, index, name) {
            view.positionViewAtIndex(index, ListView.Contain)
            return findChild(view.itemAtIndex(index), name)
        }

        // The held message's OK: the refused field, brought into sight with the focus.
        function heldThenBack(act, name, kept) {
            act()
            tryCompare(Entries.shown, "opened", true)
            mouseClick(Entries.shown.standardButton(Dialog.Ok))
            tryVerify(function() { return Entries.shown === null })
            save(name, kept)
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
            // Tab from Uin 1.1's input minimum to its filter: brought into sight, it has the keys.
            var inputMin = cell(detail.listView, 0, "fieldX0")
            var filter = findChild(detail.listView.itemAtIndex(0), "filter")
            inputMin.forceActiveFocus()
            tryVerify(function() { return inputMin.activeFocus })
            for (var tabs = 0; tabs < 6 && !filter.activeFocus; ++tabs)
                keyClick(Qt.Key_Tab)
            verify(filter.activeFocus)
            save("focus_selvo_tab", modules)
            detail.listView.contentX = 0
            // Side by side, the row under them, and the filter at the far right.
            refuse(cell(detail.listView, 0, "fieldX0"), data.lang === "en" ? "1,500" : "15")
            refuse(cell(detail.listView, 0, "fieldX1"), "107")
            refuse(cell(detail.listView, 1, "fieldY0"), "1a")
            refuse(cell(detail.listView, 1, "filter"), "2000")
            detail.listView.positionViewAtIndex(0, ListView.Beginning)
            detail.listView.contentX = 0
            save("refused_selvo", modules)
            heldBack(function() { mouseClick(detail.saveButton) }, "refused_selvo_held", modules)
            // Scrolled away, then the message's OK: the first refused field in sight.
            detail.listView.contentY = detail.listView.originY + detail.listView.contentHeight - detail.listView.height
            detail.listView.contentX = detail.listView.contentWidth - detail.listView.width
            heldThenBack(function() { mouseClick(detail.saveButton) }, "refused_selvo_back", modules)
            // Put right, on to the input test: a refused filter, and the status to the right.
            for (var f of [[0, "fieldX0", "5"], [0, "fieldX1", "10"], [1, "fieldY0", "1"], [1, "filter", "20"]]) {
                var field = cell(detail.listView, f[0], f[1])
                field.text = f[2]
                field.finish()
            }
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("SelvoXTest") >= 0 })
            var test = host.page
            refuse(cell(test.listView, 0, "filter"), "2000")
            refuse(cell(test.listView, 1, "filter"), data.lang === "en" ? "1,5" : "1.5")
            test.listView.positionViewAtIndex(0, ListView.Beginning)
            save("refused_selvo_test", ["Сохранить в устройство"])
            // The longest statuses: on one line each, their rows as high as the rest.
            RECORDER.setRegisters(0x0340, [0x31, 0x91, 0x21, 0xA0])
            RECORDER.poll()
            tryVerify(function() { return cell(test.listView, 1, "status").text.indexOf(",") > 0 })
            test.listView.contentX = test.listView.contentWidth - test.listView.width
            save("refused_selvo_test_status", ["Сохранить в устройство"])

            RECORDER.setRegisters(0x0010, [1, 1, 2, 1, 1, 1, 1, 1])
            host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml", { "parameters": { "hwType": 4145 } })
            tryVerify(function() { return host.stackNames().indexOf("SelmoConfig") >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0 })
            settle()
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("SelmoConfigDetail") >= 0 })
            var selmo = host.page
            refuse(cell(selmo.listView, 0, "fieldX0"), data.lang === "en" ? "1,500" : "15")
            refuse(cell(selmo.listView, 0, "fieldX1"), "107")
            refuse(cell(selmo.listView, 1, "filterLimits"), "2000")
            selmo.listView.positionViewAtIndex(0, ListView.Beginning)
            selmo.listView.contentX = 0
            save("refused_selmo", modules)
            for (f of [[0, "fieldX0", "0"], [0, "fieldX1", "10"], [1, "filterLimits", "10"]]) {
                field = cell(selmo.listView, f[0], f[1])
                field.text = f[2]
                field.finish()
            }
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("SelmoTest") >= 0 })
            var selmoTest = host.page
            refuse(cell(selmoTest.listView, 0, "inputFilter"), "2000")
            refuse(cell(selmoTest.listView, 1, "inputFilter"), "x")
            selmoTest.listView.positionViewAtIndex(0, ListView.Beginning)
            save("refused_selmo_test", ["Сохранить в устройство"])
            // The longest statuses: on one line each, their rows as high as the rest.
            RECORDER.setRegisters(0x00C0, [0x31, 0x91, 0x21, 0xA0])
            RECORDER.poll()
            tryVerify(function() { return cell(selmoTest.listView, 1, "state").text.indexOf(",") > 0 })
            selmoTest.listView.contentX = selmoTest.listView.contentWidth - selmoTest.listView.width
            save("refused_selmo_test_status", ["Сохранить в устройство"])
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("SelmoTestOut") >= 0 })
            refuse(host.page.aout1, "3.456")
            refuse(host.page.aout2, "12")
            save("refused_selmo_out", ["Выход 1", "Выход 2"])

            var output = ["Выход 1", "Выход 2",
                          "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""]
            host.openEntry("qrc:/Devices/Lumo3/CalibrationStart.qml", { "parameters": { "hwType": 259 } })
            settle()
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("Lumo3Config") >= 0 })
            refuse(host.page.rows[0].field, "12")
            save("refused_lumo3", output)
            heldBack(function() { host.forward() }, "refused_lumo3_held", output)

            var calibration = ["<<< Назад", "Далее >>>", "Выход 1", "Выход 2", "Выход 3", "Выход 4",
                               "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""]
            host.openEntry("qrc:/Devices/TestCal/CalibrationStart.qml", { "parameters": { "hwType": 65534 } })
            settle()
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("TestCalConfig") >= 0 })
            refuse(host.page.rows[0].field, "12")
            refuse(host.page.rows[1].field, "9.999")
            refuse(host.page.rows[2].field, "x")
            refuse(host.page.rows[3].field, data.lang === "en" ? "1,5" : "1.5")
            save("refused_testcal", calibration)
            host.openEntry("qrc:/Devices/Pirra/CalibrationStart.qml", { "parameters": { "hwType": 512 } })
            settle()
            verify(host.forward())
            tryVerify(function() { return host.stackNames().indexOf("PirraConfig") >= 0 })
            refuse(host.page.field1, "9.999")
            refuse(host.page.field2, "12")
            save("refused_pirra", calibration)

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
