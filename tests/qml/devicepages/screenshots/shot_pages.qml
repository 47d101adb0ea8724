import QtQuick
import QtTest
import "../../common"
import "keptrussian.js" as KeptRussian
import "qrc:/Components/entries.js" as Entries

// The device pages, in Russian and in English, at the program's default size.
Item {
    id: root
    // The program's window at its default 800 × 600 leaves its pages 798 × 470; this
    // host's title and button bars take 96 of the height.
    width: 798
    height: 566

    Component { id: hostComponent; DeviceHost { width: root.width; height: root.height } }

    TestCase {
        id: test
        name: "DevicePageShots"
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

        function pirra(lang) {
            host.openEntry("qrc:/Devices/Pirra/CalibrationStart.qml", { "parameters": { "hwType": 512 } })
            save("pirra_start_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("PirraConfig") >= 0 })
            host.page.dac1 = "9.87"
            save("pirra_config_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("CalibrationEnd") >= 0 })
            save("pirra_end_" + lang)
        }

        function selmo(lang) {
            RECORDER.setRegisters(0x0010, [1, 2, 3, 4, 5, 6, 4, 1])
            RECORDER.setRegisters(0x0020, [0, 0, 1, 0, 0, 0, 0, 0])
            RECORDER.setFloat(0x0042, 10)
            RECORDER.setFloat(0x0072, 100)
            host.openEntry("qrc:/Devices/Selmo/SelmoConfig.qml", { "parameters": { "hwType": 4145 } })
            tryVerify(function() { return RECORDER.requestCount > 0 })
            tryVerify(function() { return host.stackNames().indexOf("WaitMsg") < 0 })
            save("selmo_config_" + lang)
            DATA.variable("Comment_1").value = "Температура подачи"
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("SelmoConfigDetail") >= 0 })
            save("selmo_detail_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("SelmoTest") >= 0 })
            RECORDER.setFloat(0x0090, 4.56789)
            RECORDER.setFloat(0x0300, 45.6789)
            RECORDER.setRegisters(0x00F8, [0, 1234])
            RECORDER.setRegisters(0x00C0, [0x40, 0x21, 0x91])
            RECORDER.poll()
            save("selmo_test_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("SelmoTestOut") >= 0 })
            RECORDER.setRegisters(0x0001, [0x15])
            RECORDER.poll()
            save("selmo_testout_" + lang)
        }

        function selvo(lang) {
            RECORDER.clearMemory()
            RECORDER.setRegisters(0x0010, [1, 2, 7, 8, 1, 2, 7, 1, 3, 4, 5, 6, 3, 4, 3, 4])
            RECORDER.setRegisters(0x0028, [1])
            RECORDER.setFloat(0x0052, 10)
            RECORDER.setFloat(0x0072, 100)
            host.openEntry("qrc:/Devices/Selvo/SelvoXConfig.qml", { "parameters": { "hwType": 4096 } })
            tryVerify(function() { return host.stackNames().indexOf("SelvoXConfig") >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0 })
            save("selvo_config_" + lang)
            host.page.comboBoxG11_18.activated(0)
            tryVerify(function() { return host.page.msgG11_18.opened })
            save("selvo_groupmode_" + lang)
            host.page.msgG11_18.reject()
            tryVerify(function() { return !host.page.msgG11_18.visible })
            host.page.tableModel.setProperty(1, "Comment", "Давление подачи")
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("SelvoXConfigDetail") >= 0 })
            save("selvo_detail_" + lang)
            var detail = host.page
            // A voltage maximum the field cannot take: refused, with its reason beside it.
            detail.listView.positionViewAtIndex(0, ListView.Beginning)
            var x1 = findChild(detail.listView.itemAtIndex(0), "fieldX1")
            var kept = x1.text
            x1.forceActiveFocus()
            x1.selectAll()
            for (var c of "1e9")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return x1.refused })
            save("selvo_detail_refused_" + lang)
            x1.selectAll()
            for (c of kept)
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !x1.refused })
            // An input of type 3: its minimum edited, then the subtype switched to NTC10K3950.
            detail.tableModel.setProperty(8, "SubType", 0)
            detail.listView.positionViewAtIndex(8, ListView.Beginning)
            var x0 = findChild(detail.listView.itemAtIndex(8), "fieldX0")
            x0.text = "7"
            x0.editingFinished()
            detail.tableModel.setProperty(8, "SubType", 1)
            save("selvo_detail_ntc_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("SelvoXTest") >= 0 })
            RECORDER.setFloat(0x0320, 4.56789)
            RECORDER.setFloat(0x0300, 45.6789)
            RECORDER.setRegisters(0x0356, [0, 1234])
            RECORDER.setRegisters(0x0340, [0x40, 0x21, 0x91, 0, 0x10, 0xA0])
            RECORDER.poll()
            save("selvo_test_" + lang)
        }

        function calibration(lang) {
            host.openEntry("qrc:/Devices/Bremo-1b1/CalibrationStart.qml", { "parameters": { "hwType": 433 } })
            save("bremo_start_" + lang)
            host.openEntry("qrc:/Devices/TestCal/CalibrationStart.qml", { "parameters": { "hwType": 65534 } })
            settle()
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("TestCalConfig") >= 0 })
            save("testcal_config_" + lang)
            // Back with the outputs driven: the start page says so, and leaving asks.
            host.back()
            tryVerify(function() { return host.stackNames().indexOf("TestCalConfig") < 0 })
            save("testcal_start_driven_" + lang)
            host.back()
            tryVerify(function() { return host.page.leaveQuestion.opened })
            save("testcal_leave_question_" + lang)
            host.page.leaveQuestion.reject()
            tryVerify(function() { return !host.page.leaveQuestion.visible })
            host.openEntry("qrc:/Devices/Lumo5/CalibrationStart.qml", { "parameters": { "hwType": 261 } })
            save("lumo5_start_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("Lumo5Config") >= 0 })
            save("lumo5_config_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("Lumo5Config5V") >= 0 })
            save("lumo5_config5v_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("CalibrationEnd") >= 0 })
            save("lumo5_end_" + lang)
            // Closing with the outputs driven asks first.
            host.closeWindow()
            var closeBox = host.dialog("closeWarningDlg")
            tryVerify(function() { return closeBox.opened })
            save("lumo5_close_question_" + lang)
            closeBox.reject()
            tryVerify(function() { return !closeBox.visible })
            // A range the device refuses: the error page, then the list back on the range held.
            RECORDER.ok = false
            findChild(host.page, "voltMode").activated(1)
            tryVerify(function() { return host.stackNames().indexOf("ErrorMsg") >= 0 })
            save("lumo5_range_error_" + lang)
            RECORDER.ok = true
            host.back()
            tryVerify(function() { return host.stackNames().indexOf("ErrorMsg") < 0 })
            save("lumo5_end_refused_" + lang)
            RECORDER.setRegisters(0x2000, [20, 150, 240, 3600, 1000, 2000, 3000, 230, 231, 232])
            host.openEntry("qrc:/Devices/Gavro/GavroConfig.qml", { "parameters": { "hwType": 769 } })
            save("gavro_config_" + lang)
            // Points beyond their fields' ranges: the message that names them.
            host.page.minVolt = "5"
            host.page.maxADC = "5000"
            host.forward()
            tryVerify(function() { return Entries.shown !== null && Entries.shown.opened })
            save("gavro_held_" + lang)
            Entries.shown.close()
            tryVerify(function() { return Entries.shown === null })
            // A pair the wrong way round: the error page says which, and Back keeps the typed
            // values.
            host.page.minVolt = "300"
            host.page.maxADC = "3600"
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("ErrorMsg") >= 0 })
            save("gavro_check_" + lang)
            host.back()
            tryVerify(function() { return host.stackNames().indexOf("ErrorMsg") < 0 })
            save("gavro_typed_" + lang)
            host.page.minVolt = "20"
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("CalibrationEnd") >= 0 })
            save("gavro_end_" + lang)
            RECORDER.setRegisters(0x0020, [1, 0, 1, 1, 0, 1, 1, 1])
            host.openEntry("qrc:/Devices/Selka/SelkaConfig.qml", { "parameters": { "hwType": 4129 } })
            tryVerify(function() { return host.stackNames().indexOf("SelkaConfig") >= 0
                                          && host.stackNames().indexOf("WaitMsg") < 0 })
            save("selka_config_" + lang)
            host.forward()
            tryVerify(function() { return host.stackNames().indexOf("SelkaTest") >= 0 })
            RECORDER.setRegisters(0x0000, [0x85])
            RECORDER.poll()
            save("selka_test_" + lang)
        }

        function test_shots_data() {
            return [ { tag: "ru", lang: "ru" }, { tag: "en", lang: "en" } ]
        }

        function test_shots(data) {
            verify(screenshotDir.length > 0)
            TOOLS.setLanguage(data.lang)
            host = createTemporaryObject(hostComponent, root)
            pirra(data.lang)
            selmo(data.lang)
            selvo(data.lang)
            calibration(data.lang)
            TOOLS.setLanguage("ru")
        }
    }
}
