import QtQuick
import QtTest

// Start page, search settings, the real scan of the pty, device information, project,
// programming progress to its end.
RoadCase {
    id: testCase
    name: "SerialRoad"

    // From the start page through the real scan of the pty to the information page.
    function findDevice() {
        verify(simPort !== "", "the simulated device did not start")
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
        compare(info.devMBAddr.text, "12")
        var s = settingsElement()
        compare([s.port, s.speed, s.parity, s.address], [simPort, "9600", 2, 12])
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
}
