import QtQuick
import QtTest

// Start page, search settings, the real scan of the pty, device information, project,
// programming progress to its end.
RoadCase {
    id: testCase
    name: "SerialRoad"

    // The main road of the wizard over RTU, with the real programming service.
    function test_wizard_over_rtu() {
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
}
