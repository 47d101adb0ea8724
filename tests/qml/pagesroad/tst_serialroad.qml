import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// Start page, search settings, the real scan of the pty, device information, project,
// programming progress to its end.
TestCase {
    id: testCase
    name: "SerialRoad"
    when: windowShown

    property var window: null

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function forward() {
        var button = findNamed(window.contentItem, "forwardButton")
        verify(button.visible)
        mouseClick(button)
    }

    function settingsElement() {
        var data = window.contentItem.data
        for (var i = 0; i < data.length; ++i) {
            if (data[i].maximezed !== undefined)
                return data[i]
        }
        return null
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
    }

    // The main road of the wizard over RTU, with the real programming service.
    function test_wizard_over_rtu() {
        verify(simPort !== "", "the simulated device did not start")
        window = Qt.createComponent("qrc:/main.qml").createObject(null)
        var stack = JSL.ui.nav
        forward()
        tryVerify(function () { return stack.currentItem.currentUrl === "qrc:/ConfigDevSearch.qml" && !stack.busy })
        var settings = stack.currentItem
        var portIndex = settings.comPorts.find(simPort)
        verify(portIndex >= 0, "the pty is offered")
        settings.comPorts.currentIndex = portIndex
        settings.portSpeed.currentIndex = settings.portSpeed.find("9600")
        settings.portParity.currentIndex = settings.portParity.indexOfValue(2)
        settings.checkBox.checked = false
        forward()
        tryVerify(function () { return String(stack.currentItem).indexOf("DevInfo") === 0 }, 20000)
        var info = stack.currentItem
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
        tryVerify(function () { return stack.currentItem.currentUrl === "qrc:/LoadProject.qml" && !stack.busy })
        var project = stack.currentItem
        verify(project.radioButtonLoadPrj.checked)
        verify(project.resourceFile.checked)
        forward()
        tryVerify(function () { return String(stack.currentItem).indexOf("LoadProjectProcess") === 0 })
        var progress = stack.currentItem
        verify(window.longProcess)
        tryVerify(function () { return findNamed(window.contentItem, "forwardButton").visible }, 60000)
        compare(progress.text.split("\n")[0], "Загрузка успешно завершена.")
        verify(!window.longProcess)
    }
}
