import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// Start page, search settings, the real scan of the pty, device information, project,
// programming progress to its end.
RoadCase {
    id: testCase
    name: "SerialRoad"

    // From the start page through the real scan of the pty to the information page, where
    // the controller is at `address` (12 unless its settings were reset).
    function findDevice(address) {
        var expected = address !== undefined ? address : 12
        verify(simPort !== "", "the simulated device did not start")
        // The scan tries each speed once: a crowded machine that holds up the simulated device
        // longer than a device is given to answer sends it on to speeds the device does not hear.
        LINES.setAnswerTime(400)
        openMain()
        forward()
        var settings = waitForPage("qrc:/ConfigDevSearch.qml")
        var portIndex = settings.comPorts.find(simPort)
        verify(portIndex >= 0, "the pty is offered")
        settings.comPorts.currentIndex = portIndex
        settings.portSpeed.currentIndex = settings.portSpeed.find("9600")
        settings.portParity.currentIndex = settings.portParity.indexOfValue(2)
        settings.checkBox.checked = false
        forward()
        var info = waitForPage("DevInfo", 20000)
        compare(stack.depth, 3, "the information page replaced the search page")
        compare(info.devCaption, "Vesko-1b1")
        compare(info.devVersion, "v 2.10")
        compare(info.devAVersionText, "")
        compare(info.connection.protocol, "RS485")
        compare(info.devMBAddr.text, String(expected))
        var s = settingsElement()
        compare([s.port, s.speed, s.parity, s.address], [simPort, "9600", 2, expected])
        return info
    }

    // The main road of the wizard over RTU, with the real programming service.
    function test_wizard_over_rtu() {
        findDevice()

        // On to the project page, which offers the model's standard project, and the load.
        forward()
        var project = waitForPage("qrc:/LoadProject.qml")
        verify(project.radioButtonLoadPrj.checked)
        verify(project.resourceFile.checked)
        forward()
        var progress = waitForPage("LoadProjectProcess")
        // The load starts once the page stands on the stack.
        tryVerify(function () { return window.longProcess })
        tryVerify(function () { return control("forwardButton").visible }, 60000)
        compare(progress.text.split("\n")[0], "Загрузка успешно завершена.")
        verify(!window.longProcess)
    }

    // The load's port taken by another program between the search and the load: the load's
    // page says so, and what to do there, in the user's words and language; the system's own
    // words stay out of it.
    function test_load_port_held_by_another_program_data() {
        return [{ tag: "ru", lang: "ru", text: "Порт %1 занят другой программой или другой копией конфигуратора: "
                                                + "закройте её и запустите загрузку снова." },
                { tag: "en", lang: "en", text: "Port %1 is in use by another program or another copy of the "
                                                + "configurator: close it and start the load again." }]
    }

    function test_load_port_held_by_another_program(data) {
        INFO.applayTranslator(data.lang)
        findDevice()
        forward()
        waitForPage("qrc:/LoadProject.qml")
        tryVerify(function () { return LINES.holdPort(simPort) }, 10000, "the port is let go after the search")
        forward()
        var progress = waitForPage("LoadProjectProcess")
        tryVerify(function () { return control("forwardButton").visible }, 30000, "the load ends")
        compare(progress.text, data.text.arg(simPort))
        verify(!window.longProcess)
    }

    // "Конфигурирование контроллера": the description comes from the controller over the
    // line, and the screen's read at once finds the port let go by the load: the values show.
    function test_dui_screen_over_rtu() {
        findDevice()
        forward()
        var project = waitForPage("qrc:/LoadProject.qml")
        verify(project.radioButtonConfig.enabled)
        project.radioButtonConfig.checked = true
        forward()
        var host = waitForPage("qrc:/Constructor.qml", 30000)
        tryVerify(function () { return DATA.variable("m1") !== null && DATA.variable("m1").value === 4660 }, 10000,
                  "m1 read from the device")
        compare(DATA.variable("m2").value, 22)
        compare(DATA.variable("m1").error, 0)
        verify(host.stack.currentItem.lock.visible === false)
        verify(String(stack.currentItem).indexOf("ErrorMsg") !== 0, "no error page")
        var shown = findNamed(host.stack.currentItem, "value")
        verify(shown !== null)
        compare(shown.text, "4660")
    }

    // The settings page ready for a search on `port` from `speed`, no fixed address.
    function searchSettings(port, speed) {
        openMain()
        forward()
        var settings = waitForPage("qrc:/ConfigDevSearch.qml")
        var portIndex = settings.comPorts.find(port)
        verify(portIndex >= 0, "the pty is offered")
        settings.comPorts.currentIndex = portIndex
        settings.portSpeed.currentIndex = settings.portSpeed.find(speed)
        settings.portParity.currentIndex = settings.portParity.indexOfValue(0)
        settings.checkBox.checked = false
        return settings
    }

    function storedPortSettings() {
        var s = settingsElement()
        return [s.port, s.speed, s.parity, s.address, s.fixAddress]
    }

    // Cancel at each moment of a search of a slow controller: by the page's own button and
    // by a move of the library. Nothing of that search reaches a page or the settings, and
    // the port is free at once.
    function test_cancel_at_each_moment_data() {
        var rows = []
        var moments = [{ name: "probe", request: "ff45" }, { name: "identification", request: "0c11" },
                       { name: "block", request: "0c45" }]
        for (var i = 0; i < moments.length; ++i) {
            rows.push({ tag: moments[i].name + ", Cancel", request: moments[i].request, by: "button" })
            rows.push({ tag: moments[i].name + ", Back by the library", request: moments[i].request, by: "library" })
        }
        return rows
    }

    function test_cancel_at_each_moment(data) {
        verify(LINES.slowPort() !== "", "the slow controller did not start")
        var settings = searchSettings(LINES.slowPort(), "2400")
        var before = storedPortSettings()
        forward()
        var search = waitForPage("ComSearch")
        tryVerify(function () { return LINES.lastSlowRequest().indexOf(data.request) === 0 }, 15000,
                  "the search reached " + data.request)
        if (data.by === "button") {
            compare(control("backButton").text, "<<< Отмена")
            mouseClick(control("backButton"))
        } else {
            JSL.ui.previos()
        }
        verify(LINES.portFree(LINES.slowPort()), "the port is free at once")
        waitForPage("qrc:/ConfigDevSearch.qml")
        // Longer than what was left of the search: still nothing.
        wait(2500)
        compare(stack.depth, 2)
        compare(stack.currentItem, settings)
        compare(storedPortSettings(), before)
    }

    // Two controllers at address 12 on one line, either one answering first: the search says
    // so, and no page shows a device made of both. They are given half a second to answer, the
    // later one 200 ms late, so that a crowded machine running them late still has both in time.
    function test_two_controllers_at_one_address_data() {
        return [{ tag: "A first", later: 1 }, { tag: "B first", later: 0 }]
    }

    function test_two_controllers_at_one_address(data) {
        verify(LINES.sharedPort() !== "", "the shared line did not start")
        verify(LINES.setSharedLatency(data.later, 200))
        LINES.setAnswerTime(500)
        searchSettings(LINES.sharedPort(), "9600")
        var before = storedPortSettings()
        forward()
        var error = waitForPage("ErrorMsg", 20000)
        compare(error.msgTitle, "Ошибка поиска")
        verify(error.msgDetail.indexOf("отвечает больше одного устройства") > 0, error.msgDetail)
        compare(storedPortSettings(), before)
        for (var i = 0; i < stack.depth; ++i)
            verify(String(stack.get(i)).indexOf("DevInfo") !== 0, "no device information page")
    }

    // The road of the README: a load that resets the controller's settings ("Адрес
    // устройства установлен в 247"), then a new search from the start page, which finds the
    // controller at 247.
    function test_search_after_a_load_with_reset() {
        findDevice()
        forward()
        var project = waitForPage("qrc:/LoadProject.qml")
        verify(project.radioButtonLoadPrj.checked)
        project.resetEEPROM.checked = true
        forward()
        var progress = waitForPage("LoadProjectProcess")
        tryVerify(function () { return window.longProcess })
        tryVerify(function () { return control("forwardButton").visible }, 60000)
        compare(progress.text.split("\n")[0], "Загрузка успешно завершена.")
        verify(progress.text.indexOf("Адрес устройства установлен в 247") > 0, progress.text)
        // A new start, as cleanup makes one between tests.
        dropWindow()
        findDevice(247)
    }

    // A port another program holds: the search's error page says so, and what to do, in
    // the user's words and language; the system's own words stay out of it.
    function test_port_held_by_another_program_data() {
        return [{ tag: "ru", lang: "ru", text: "Порт %1 занят другой программой или другой копией конфигуратора: "
                                                + "закройте её и повторите поиск.", title: "Ошибка поиска" },
                { tag: "en", lang: "en", text: "Port %1 is in use by another program or another copy of the "
                                                + "configurator: close it and search again.", title: "Search error" }]
    }

    function test_port_held_by_another_program(data) {
        var port = LINES.sharedPort()
        verify(port !== "", "the shared line did not start")
        verify(LINES.holdPort(port))
        INFO.applayTranslator(data.lang)
        searchSettings(port, "9600")
        forward()
        var error = waitForPage("ErrorMsg", 20000)
        compare(error.msgTitle, data.title)
        compare(error.msgDetail, data.text.arg(port))
    }

    function afterTest() {
        LINES.setAnswerTime(0)
        verify(SIMSETTINGS.restore())
        LINES.releasePort()
        INFO.applayTranslator("ru")
    }
}
